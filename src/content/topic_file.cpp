#include "content/topic_file.h"

#include <algorithm>
#include <string>

#include "content/content_errors.h"
#include "content/question_draw.h"
#include "content/working_file.h"
#include "screen/windows.h"
#include "text/numbers.h"
#include "text/topic_records.h"

namespace testoria {

namespace {

// Closes what is open without letting a failing close hide the first error.
void closeQuietly(Console& c, int number) {
    try {
        c.closeFile(number);
    } catch (const StationError&) {
    }
}

}  // namespace

void openTopic(Station& st) {
    State& s = st.state;
    Console& c = st.console;
    s.abortFlag = 0;
    s.trapArmed = true;
    s.topicProblem.clear();
    guardedTopic(st, [&] {
        c.openFile(s.topicFileName, topicFile, "I");
        bool countUsable = false;
        try {
            c.openFile(workingFilePath().string(), workingFile, "O");
            s.recordsCopied = 0;
            double count =
                locatedIn(c, topicFile, [&] { return roundHalfEven(c.readFileNumber(topicFile)); });
            countUsable = count >= 1 && count <= mostQuestions;
            s.topicQuestionCount = countUsable ? static_cast<int>(count) : 0;
            s.fileLine = c.readFileLine(topicFile);
            s.topicTitle = s.fileLine;
            s.messageLine = s.fileLine;
            showMessageLine(st);
            if (countUsable) {
                drawQuestionNumbers(st, s.topicQuestionCount, std::min(s.topicQuestionCount, s.testLength));
                copyDrawnQuestions(st);
            }
            c.closeFile(topicFile);
            c.writeFileText(workingFile, closingLine);
            c.closeFile(workingFile);
        } catch (const StationError&) {
            closeQuietly(c, workingFile);
            closeQuietly(c, topicFile);
            throw;
        }
        if (!countUsable)
            throw StationError(errors::illegalFunctionCall, "The question count on line 1 must be 1 to 32767",
                               s.topicFileName, 1);
        if (s.abortFlag == 0 && s.recordsCopied == 0)
            throw StationError(errors::illegalFunctionCall, "No record of the drawn questions",
                               s.topicFileName);
    });
}

}  // namespace testoria
