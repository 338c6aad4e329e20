/*
 * Copies the drawn records from the open topic file to the open working file, and removes the
 * working file. The outer pass looks for headers and hands each wanted record to copyRecordBody,
 * which writes lines until it meets the next header or the end. The two share State's fileLine: a
 * header that ends one record stays there and is examined next without another read.
 */
#include "content/working_file.h"

#include <cstdint>
#include <vector>

#include "content/content_errors.h"
#include "text/numbers.h"
#include "text/topic_records.h"

namespace testoria {

void deleteWorkingFile(Station& st) {
    guarded(st, [&] { st.console.removeWorkingFile(); });
}

namespace {

// The pass of copyDrawnQuestions, copying every record whose number
// `wanted` takes.
template <typename Wanted>
void copyRecordsWhere(Station& st, Wanted&& wanted) {
    guardedTopic(st, [&] {
        Console& c = st.console;
        State& s = st.state;
        while (true) {
            c.readFileLine(topicFile, s.fileLine);
            // This test must follow the read and precede the first-character test, so that a final
            // line, even an empty one, is not examined.
            if (c.atFileEnd(topicFile)) return;  // the last line is not examined
            if (testedFirstCharacter(c, topicFile, s.fileLine) != headerMark) continue;
            while (true) {
                // The number is converted for undrawn records too, so a header such as "*99999" is
                // an error wherever it stands.
                const int recordNumber =
                    locatedIn(c, topicFile, [&] { return toInt16(basicValue(s.fileLine.substr(1))); });
                // An undrawn record keeps this value and leaves the inner loop; the outer loop
                // then reads past its lines to the next header.
                RecordEnd end = RecordEnd::failed;
                if (wanted(recordNumber)) {
                    c.writeFileText(workingFile, s.fileLine);
                    c.writeFileLineEnd(workingFile);
                    ++s.recordsCopied;
                    end = copyRecordBody(st);
                }
                if (end == RecordEnd::topicEnd) return;
                if (end != RecordEnd::nextHeader) break;
                // fileLine already holds the next header
            }
        }
    });
}

}  // namespace

void copyDrawnQuestions(Station& st) {
    const State& s = st.state;
    // Record numbers are 16-bit: one flag for each, so every header is looked up at once.
    std::vector<bool> drawn(1 << 16);
    // The cast gives negative numbers the upper half of the flags: -1 becomes 65535.
    for (int k = 1; k <= s.drawnCount; ++k) drawn[static_cast<std::uint16_t>(s.drawnNumbers[k])] = true;
    copyRecordsWhere(st, [&](int number) {
        // Without the range test 65537 would be cast to 1 and match question 1.
        return number >= -32768 && number <= 32767 && drawn[static_cast<std::uint16_t>(number)];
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
