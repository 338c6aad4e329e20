// The context every procedure of the station gets: the shared state and the
// console underneath it.
#pragma once

#include <functional>

#include "console/console.h"
#include "state/state.h"

namespace testoria {

struct Station {
    State state;
    Console& console;

    explicit Station(Console& c) : console(c) {}

    // An event handler that runs on this station: `st.handler(markAnswer)`.
    Handler handler(void (*procedure)(Station&)) {
        return [this, procedure] { procedure(*this); };
    }
};

}  // namespace testoria
