#include "main/run_station.h"

#include "main/rules_screen.h"
#include "main/title_screen.h"
#include "screen/colours.h"

namespace testoria {

void runStation(Station& st) {
    Console& c = st.console;
    useColour(c, normalColour);

    showTitleScreen(st);
    st.state.waitDone = 0;
    while (st.state.waitDone == 0) {
        st.state.pressedKey = c.pollKey();
        if (st.state.pressedKey.empty())
            c.idle();
        else
            st.state.waitDone = 1;
    }

    showRulesScreen(st);
    st.state.keyInput = c.waitKeys(1);
}

void stopStation(Station& st) {
    st.console.reset();
}

}  // namespace testoria
