// The check of CATALOG.QZ: chooseTopic itself, once for every block digit
// a student can type, tells which blocks are refused and where the station
// stops; the sections as read give the block and topic lists, their rows on
// the screen and the topics whose files must be there.
#include <array>
#include <map>
#include <set>

#include "console/virtual/virtual_console.h"
#include "content/catalog.h"
#include "tools/check_support.h"

namespace testoria::check {

namespace {

constexpr int mostChoices = 9;                     // a block or topic is typed as one digit
constexpr int firstListRow = 7, lastListRow = 18;  // the prompt is on row 19

enum class Outcome { accepted, refused, stopped };

struct BlockRun {
    Outcome outcome = Outcome::refused;
    std::optional<StationError> error;
};

// The topic choice with `block` typed, then topic 1. A refused block takes
// the 1 as the next block and ends the script at a prompt.
BlockRun chooseBlock(const std::filesystem::path& dir, int block) {
    VirtualConsole console(dir);
    Station st(console);
    std::string digit = std::to_string(block);
    console.type(digit + "\r1\r");
    BlockRun run;
    try {
        chooseTopic(st);
        if (st.state.topicFileName == digit + "1.QZ") run.outcome = Outcome::accepted;
    } catch (const ScriptEnded&) {
        run.outcome = Outcome::refused;
    } catch (const StationError& e) {
        run.outcome = Outcome::stopped;
        run.error = e;
    }
    return run;
}

bool endsSection(const FileRead& r) {
    return !r.text.empty() && r.text[0] == sectionEnd;
}

std::string blockList(const std::vector<int>& blocks) {
    std::string text = blocks.size() == 1 ? "block " : "blocks ";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) text += i + 1 == blocks.size() ? " or " : ", ";
        text += std::to_string(blocks[i]);
    }
    return text;
}

// One list as the station shows it: the reads, with their lines.
struct Section {
    std::vector<const FileRead*> shown;
    long firstLine = 0;     // where the section begins (its first line, or the end)
    bool hasReads = false;  // a line follows the '#' that opens it
};

void checkRows(const Section& section, const std::string& name, const std::string& what, Findings& findings) {
    std::vector<std::string_view> texts;
    for (const FileRead* r : section.shown) {
        texts.push_back(r->text);
        int rows = rowsTaken(listColumn, r->text);
        if (rows > 1)
            findings.warning(name, r->line,
                             "the line is " + std::to_string(r->text.size()) +
                                 " characters long and wraps from column 2 onto " + std::to_string(rows) +
                                 " rows");
    }
    auto rows = listRows(texts, listColumn, firstListRow, lastListRow);
    if (rows.overflowAt)
        findings.warning(name, section.shown[*rows.overflowAt]->line,
                         what + " runs below row 18 over the prompt: rows 7 to 18 hold 12 lines");
}

// The check of one catalog as read: its sections, then the station's
// verdict for every block digit, then what the lists show.
struct CatalogCheck {
    const std::filesystem::path& dir;
    const std::string& name;
    const std::vector<FileRead>& reads;
    Findings& findings;
    std::vector<Section> sections;
    bool closed = false;  // section 0 has its '#' line
    std::array<Outcome, mostChoices + 1> outcome{};

    CatalogCheck(const std::filesystem::path& d, const std::string& n, const std::vector<FileRead>& r,
                 Findings& f)
        : dir(d), name(n), reads(r), findings(f) {}

    // Sections: 0 the block list, k the topics of block k. The file's last
    // line is never shown in a topic list.
    void readSections() {
        sections.assign(1, Section{});
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (endsSection(reads[i])) {
                closed = true;
                sections.emplace_back();
                sections.back().firstLine = i + 1 < reads.size() ? reads[i + 1].line : reads[i].line;
                continue;
            }
            bool last = i + 1 == reads.size();
            sections.back().hasReads = true;
            if (sections.size() == 1 || !last) sections.back().shown.push_back(&reads[i]);
        }
        if (!sections[0].shown.empty()) sections[0].firstLine = sections[0].shown.front()->line;
    }

    // The station's verdict for every digit; where it stops, one error for
    // each place and reason, naming the digits that lead there.
    void runEveryBlock() {
        std::map<std::pair<long, std::string>, std::vector<int>> stops;  // line and text -> digits
        for (int block = 1; block <= mostChoices; ++block) {
            BlockRun run = chooseBlock(dir, block);
            outcome[block] = run.outcome;
            if (run.outcome != Outcome::stopped) continue;
            const StationError& e = *run.error;
            std::pair<long, std::string> key{e.line(), describe(e)};
            if (e.number() == errors::illegalFunctionCall && e.description() == "Empty line")
                key.second = "the line is empty, but the station looks at its first character";
            else if (e.number() == errors::inputPastEnd && !closed)
                key = reads.empty()
                          ? std::pair<long, std::string>{1, "the file is empty"}
                          : std::pair<long, std::string>{
                                reads.back().line, "the block list has no closing line beginning with '#'"};
            stops[key].push_back(block);
        }
        for (const auto& [key, blocks] : stops) {
            bool everyBlock = blocks.size() == mostChoices;
            findings.error(name, key.first,
                           key.second + (everyBlock ? ": the station stops at the first topic choice"
                                                    : ": the station stops when a student chooses " +
                                                          blockList(blocks)));
        }
    }

    void checkBlockList() {
        checkRows(sections[0], name, "the block list", findings);
        for (const FileRead* r : sections[0].shown) {
            auto number = listedNumber(r->text);
            if (!number) continue;
            if (*number < 1 || *number > mostChoices)
                findings.warning(name, r->line,
                                 "block " + std::to_string(*number) +
                                     " cannot be chosen: a student types one digit, 1 to 9");
            else if (outcome[*number] == Outcome::refused)
                findings.error(
                    name, r->line,
                    "block " + std::to_string(*number) +
                        " is listed, but the catalog has no topic list for it: the station refuses it");
        }
        // The station takes block k when a line follows the k-th '#' line.
        auto exists = [&](std::size_t k) { return sections[k].hasReads || k + 1 < sections.size(); };
        if (sections.size() > mostChoices + 1 && exists(mostChoices + 1))
            findings.warning(name, sections[mostChoices + 1].firstLine,
                             "the catalog has more than nine topic lists: only blocks 1 to 9 can be chosen, "
                             "this list and those after it never");
    }

    // The list of a block the station takes, or would take but for an error
    // on the way there.
    void checkTopicList(int block, CatalogVerdict& verdict) {
        const Section& section = sections[block];
        std::string label = "block " + std::to_string(block);
        if (section.shown.empty()) {
            if (outcome[block] == Outcome::accepted)
                findings.warning(name, section.firstLine,
                                 label + " can be chosen, but its topic list is empty");
            return;
        }
        checkRows(section, name, "the topic list of " + label, findings);
        std::map<long, long> seen;  // topic -> line
        for (const FileRead* r : section.shown) {
            auto number = listedNumber(r->text);
            if (!number) continue;
            if (*number < 1 || *number > mostChoices) {
                findings.warning(name, r->line,
                                 "topic " + std::to_string(*number) +
                                     " cannot be chosen: a student types one digit, 1 to 9");
                continue;
            }
            if (auto [it, fresh] = seen.emplace(*number, r->line); !fresh) {
                findings.warning(name, r->line,
                                 label + " lists topic " + std::to_string(*number) +
                                     " again (first on line " + std::to_string(it->second) +
                                     "): both lines lead to the same file");
                continue;
            }
            verdict.topics.push_back(ListedTopic{block, static_cast<int>(*number), r->line});
        }
    }

    // The last line of the file, when it belongs to a topic list, is not shown.
    void checkLastLine() {
        if (reads.empty() || endsSection(reads.back()) || reads.back().text.empty()) return;
        std::size_t k = sections.size() - 1;
        if (k >= 1 && k <= static_cast<std::size_t>(mostChoices) && outcome[k] == Outcome::accepted)
            findings.warning(name, reads.back().line,
                             "the file ends without a closing '#' line: this last line of the topic list of "
                             "block " +
                                 std::to_string(k) + " is never shown");
    }
};

}  // namespace

CatalogVerdict checkCatalog(const std::filesystem::path& dir, Findings& findings) {
    CatalogVerdict verdict;
    TextFiles files(dir);
    auto path = files.resolve(catalogName);
    if (!std::filesystem::exists(path)) {
        findings.error(catalogName, 0, "file not found: the station stops at the first topic choice");
        return verdict;
    }
    std::string name = path.filename().string();
    std::vector<FileRead> reads;
    std::vector<long> longLines;
    try {
        files.openContent(name, catalogFile);
        reads = readToEnd(files, catalogFile, longLines);
        files.close(catalogFile);
    } catch (const StationError& e) {
        findings.error(name, 0, describe(e));
        return verdict;
    }
    verdict.read = true;
    verdict.name = name;
    reportLongLines(findings, name, longLines);

    CatalogCheck check(dir, name, reads, findings);
    check.readSections();
    check.runEveryBlock();
    if (!check.closed) return verdict;
    check.checkBlockList();
    verdict.complete = true;
    for (int block = 1; block <= mostChoices && block < static_cast<int>(check.sections.size()); ++block)
        if (check.outcome[block] != Outcome::refused) check.checkTopicList(block, verdict);
    check.checkLastLine();
    return verdict;
}

}  // namespace testoria::check
