#include "content/catalog.h"

#include <optional>
#include <string>
#include <vector>

#include "content/content_errors.h"
#include "screen/status_line.h"
#include "screen/windows.h"
#include "text/cp866.h"
#include "text/numbers.h"

namespace testoria {

namespace {

constexpr int headingRow = workAreaTop, headingColumn = 3;
constexpr int promptRow = statusRow, promptColumn = 3;  // the prompts take the status row
constexpr int blockEntryColumn = 45;                    // just after the block prompt
constexpr int topicEntryColumn = 39;                    // just after the topic prompt
constexpr int refusedEntryBlanks = 30;

void writeHeading(Console& c, std::string_view heading) {
    c.moveCursor(headingRow, headingColumn);
    c.writeText(heading);
    c.newLine();
    c.newLine();
}

void writeListLine(Console& c, const std::string& line) {
    c.tabTo(listColumn);
    c.writeText(line);
    c.newLine();
}

// A one-character entry's digit value; anything else (and any other length) 0.
int entryValue(const std::string& entry) {
    if (entry.size() != 1) return 0;
    return static_cast<int>(roundHalfEven(basicValue(entry)));
}

void blankEntry(Console& c, int column) {
    c.moveCursor(promptRow, column);
    c.writeText(std::string(refusedEntryBlanks, ' '));
}

std::string promptedEntry(Console& c, std::string_view prompt) {
    c.moveCursor(promptRow, promptColumn);
    return c.readKeyboardLine(prompt);
}

// Reads section 0, showing its lines when `show` is set. Leaves the catalog
// at the first line of section 1.
void readBlockList(Station& st, bool show) {
    Console& c = st.console;
    while (true) {
        st.state.fileLine = c.readFileLine(catalogFile);
        if (testedFirstCharacter(c, catalogFile, st.state.fileLine) == sectionEnd) break;
        if (show) writeListLine(c, st.state.fileLine);
    }
}

// From the first line of section 1, reads on to the first line of section
// `blockNumber`. Only a '#' line counts; an empty line is passed over like
// any other. False when the catalog ends first.
bool reachChosenSection(Station& st, int blockNumber) {
    Console& c = st.console;
    State& s = st.state;
    int sectionCounter = 1;
    while (blockNumber != sectionCounter) {
        if (c.atFileEnd(catalogFile)) return false;
        s.fileLine = c.readFileLine(catalogFile);
        if (!s.fileLine.empty() && s.fileLine[0] == sectionEnd) ++sectionCounter;
    }
    return true;
}

// The topic lines of the section the catalog is at, up to its closing '#'
// line; the last list of the file may end at the file's end without one, and
// is then shown whole, every topic choosable (old catalogs rely on it), empty
// lines an editor left after it passed over. Nothing when the list cannot be
// read: an empty line inside it, or no line at all.
std::optional<std::vector<std::string>> readChosenList(Station& st) {
    Console& c = st.console;
    State& s = st.state;
    std::vector<std::string> topics;
    while (!c.atFileEnd(catalogFile)) {
        s.fileLine = c.readFileLine(catalogFile);
        if (s.fileLine.empty()) {
            while (!c.atFileEnd(catalogFile))
                if (!c.readFileLine(catalogFile).empty()) return std::nullopt;
            break;
        }
        if (s.fileLine[0] == sectionEnd) return topics;
        topics.push_back(s.fileLine);
    }
    if (topics.empty()) return std::nullopt;
    return topics;
}

// One pass of the dialogue, from the block list to the topic file's name.
// `prompted` is set once the block prompt has been reached.
void chooseOnce(Station& st, bool& prompted) {
    Console& c = st.console;
    State& s = st.state;
    clearWorkArea(st);
    writeHeading(c, "В данном каталоге содержатся следующие блоки тем:"_cp866);
    OpenFile catalog = OpenFile::content(c, catalogName, catalogFile);
    readBlockList(st, true);

    std::optional<std::vector<std::string>> topics;
    while (true) {
        prompted = true;
        s.blockChoice = promptedEntry(c, "ВВЕДИТЕ НОМЕР ИНТЕРЕСУЮЩЕГО ВАС БЛОКА ТЕМ:"_cp866);
        const int blockNumber = entryValue(s.blockChoice);
        if (blockNumber == 0) {
            blankEntry(c, blockEntryColumn);
            continue;
        }
        if (reachChosenSection(st, blockNumber)) {
            topics = readChosenList(st);
            if (topics) break;
        }
        // A block the catalog does not have, or whose list cannot be read:
        // refused, and the catalog read again up to its first section for
        // the next entry.
        blankEntry(c, blockEntryColumn);
        catalog.close();
        catalog = OpenFile::content(c, catalogName, catalogFile);
        readBlockList(st, false);
    }
    catalog.close();
    clearWorkArea(st);
    listBlockTopics(st, *topics);

    while (true) {
        s.topicChoice = promptedEntry(c, "ВВЕДИТЕ НОМЕР ИНТЕРЕСУЮЩЕЙ ВАС ТЕМЫ:"_cp866);
        if (entryValue(s.topicChoice) != 0) break;
        blankEntry(c, topicEntryColumn);
    }
    s.topicFileName = s.blockChoice + s.topicChoice + ".QZ";
}

}  // namespace

void chooseTopic(Station& st) {
    while (true) {
        bool prompted = false;
        try {
            chooseOnce(st, prompted);
            return;
        } catch (const StationError&) {
            if (!st.state.trapArmed) throw;
            if (!prompted) {
                st.state.trapArmed = false;  // the error goes on to main
                throw;
            }
            st.state.abortFlag = 1;
            st.console.beep();
        }
    }
}

void listBlockTopics(Station& st, const std::vector<std::string>& topics) {
    Console& c = st.console;
    clearWorkArea(st);
    writeHeading(c, "В данном каталоге содержатся следующие темы этого блока:"_cp866);
    for (const std::string& topic : topics) writeListLine(c, topic);
}

void confirmCatalog(Station& st) {
    OpenFile catalog = OpenFile::content(st.console, catalogName, catalogFile);
    readBlockList(st, false);
    catalog.close();
}

}  // namespace testoria
