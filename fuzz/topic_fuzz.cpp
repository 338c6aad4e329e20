// openTopic on any topic file, then every copied question presented from the
// working file, as a test would. The input's first byte gives the test length
// (1 to 64), the rest is the topic file. Nothing may crash or hang, both files
// are closed afterwards, and an accepted topic has records to ask.
#include <cstdint>
#include <cstdlib>

#include "console/virtual/virtual_console.h"
#include "content/question_presentation.h"
#include "content/topic_file.h"
#include "content/working_file.h"
#include "fuzz_content_dir.h"

using namespace testoria;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FuzzContentDir dir;
    if (size < 1) return 0;
    dir.write("11.QZ", data + 1, size - 1);
    VirtualConsole console(dir.path());
    Station st(console);
    console.seedRandom(data[0]);
    st.state.configuration.testLength = data[0] % 64 + 1;
    st.state.topicFileName = "11.QZ";
    openTopic(st);
    State& s = st.state;
    if (console.files().isOpen(topicFile) || console.files().isOpen(workingFile)) std::abort();
    if (s.abortFlag != 0) return 0;
    if (s.recordsCopied < 1 || s.drawnCount > s.configuration.testLength) std::abort();

    console.openFile(console.workingFilePath().string(), workingFile, FileMode::input);
    for (s.questionNumber = 1; s.questionNumber <= s.recordsCopied; ++s.questionNumber) {
        presentQuestion(st);  // the trap is armed: a broken record only beeps
        if (s.question.answerCount() < 1 || s.question.answerCount() > 9) std::abort();
    }
    console.closeFile(workingFile);
    return 0;
}
