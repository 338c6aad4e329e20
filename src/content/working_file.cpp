#include "content/working_file.h"

#include "content/content_errors.h"
#include "text/numbers.h"
#include "text/topic_records.h"

namespace testoria {

void deleteWorkingFile(Station& st) {
    guarded(st, [&] { st.console.removeWorkingFile(); });
}

void copyDrawnQuestions(Station& st) {
    guardedTopic(st, [&] {
        Console& c = st.console;
        State& s = st.state;
        while (true) {
            c.readFileLine(topicFile, s.fileLine);
            if (c.atFileEnd(topicFile)) return;  // the last line is not examined
            if (testedFirstCharacter(c, topicFile, s.fileLine) != headerMark) continue;
            while (true) {
                const int recordNumber =
                    locatedIn(c, topicFile, [&] { return toInt16(basicValue(s.fileLine.substr(1))); });
                RecordEnd end = RecordEnd::failed;
                for (int k = 1; k <= s.drawnCount; ++k) {
                    if (s.drawnNumbers[k] != recordNumber) continue;
                    c.writeFileText(workingFile, s.fileLine);
                    c.writeFileLineEnd(workingFile);
                    ++s.recordsCopied;
                    end = copyRecordBody(st);
                    break;
                }
                if (end == RecordEnd::topicEnd) return;
                if (end != RecordEnd::nextHeader) break;
                // fileLine already holds the next header
            }
        }
    });
}

RecordEnd copyRecordBody(Station& st) {
    RecordEnd end = RecordEnd::failed;
    guardedTopic(st, [&] {
        Console& c = st.console;
        State& s = st.state;
        while (true) {
            c.readFileLine(topicFile, s.fileLine);
            if (c.atFileEnd(topicFile)) {
                end = RecordEnd::topicEnd;
                return;
            }
            if (testedFirstCharacter(c, topicFile, s.fileLine) == headerMark) {
                end = RecordEnd::nextHeader;
                return;
            }
            c.writeFileText(workingFile, s.fileLine);
            c.writeFileLineEnd(workingFile);
        }
    });
    return end;
}

}  // namespace testoria
