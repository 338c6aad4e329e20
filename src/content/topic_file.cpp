#include "content/topic_file.h"

#include <algorithm>
#include <string>

#include "console/open_file.h"
#include "content/content_errors.h"
#include "content/question_draw.h"
#include "content/working_file.h"
#include "screen/windows.h"
#include "text/numbers.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

// Arms the trap for the rest of the visit and clears what the last
// preparation left.
void armTopicTrap(State& s) {
    s.abortFlag = 0;
    s.trapArmed = true;
    s.topicProblem.clear();
}

// Opens the topic file and a new working file, reads the question count,
// lets `copy` (given the rounded count) read the title and copy the records,
// writes the closing line and closes both files, which are closed as well
// when an error comes (without a failing close hiding the first error).
template <typename Copy>
void writeWorkingFile(Station& st, Copy&& copy) {
    State& s = st.state;
    Console& c = st.console;
    OpenFile topic = OpenFile::content(c, s.topicFileName, topicFile);
    OpenFile working(c, c.workingFilePath().string(), workingFile, FileMode::output);
    s.recordsCopied = 0;
    copy(locatedIn(c, topicFile, [&] { return roundHalfEven(c.readFileNumber(topicFile)); }));
    topic.close();
    c.writeFileText(workingFile, closingLine);
    working.close();
}

}  // namespace

void openTopic(Station& st) {
    State& s = st.state;
    armTopicTrap(s);
    guardedTopic(st, [&] {
        bool countUsable = false;
        writeWorkingFile(st, [&](double count) {
            countUsable = count >= 1 && count <= mostQuestions;
            s.topicQuestionCount = countUsable ? static_cast<int>(count) : 0;
            s.fileLine = st.console.readFileLine(topicFile);
            s.topicTitle = s.fileLine;
            s.messageLine = s.fileLine;
            showMessageLine(st);
            if (countUsable) {
                drawQuestionNumbers(st, s.topicQuestionCount,
                                    std::min(s.topicQuestionCount, s.configuration.testLength));
                copyDrawnQuestions(st);
            }
        });
        if (!countUsable)
            throw StationError(errors::illegalFunctionCall, "The question count on line 1 must be 1 to 32767",
                               s.topicFileName, 1);
        if (s.abortFlag == 0 && s.recordsCopied == 0)
            throw StationError(errors::illegalFunctionCall, "No record of the drawn questions",
                               s.topicFileName);
    });
}

}  // namespace testoria
