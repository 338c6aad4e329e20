// The check of CATALOG.QZ: chooseTopic itself, once for every block digit
// a student can type, tells which blocks are refused and where the station
// stops; the sections as read give the block and topic lists, their rows on
// the screen and the topics whose files must be there.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "console/virtual/virtual_console.h"
#include "content/catalog.h"
#include "screen/status_line.h"
#include "tools/check_support.h"

namespace testoria::check {

namespace {

constexpr int mostChoices = 9;                                // a block or topic is typed as one digit
constexpr int firstListRow = 7, lastListRow = statusRow - 1;  // the prompt takes the status row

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

// One list as the station reads it: the reads, with their lines.
struct Section {
    std::vector<const FileRead*> lines;   // between its opening and its closing '#' lines
    long firstLine = 0;                   // where the section begins (its first line, or the end)
    bool closed = false;                  // a '#' line ends it
    const FileRead* emptyLine = nullptr;  // its first empty line
};

void checkRows(const Section& section, const std::string& name, const std::string& what, Findings& findings) {
    std::vector<std::string_view> texts;
    for (const FileRead* r : section.lines) {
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
        findings.warning(name, section.lines[*rows.overflowAt]->line,
                         what + " runs below row 18 over the prompt: rows 7 to 18 hold 12 lines");
}

// The start-up's verdict: confirmCatalog on a virtual console. False (with
// the error found) when the station stops there.
bool startsUp(const std::filesystem::path& dir, const std::string& name, const std::vector<FileRead>& reads,
              Findings& findings) {
    VirtualConsole console(dir);
    Station st(console);
    try {
        confirmCatalog(st);
        return true;
    } catch (const StationError& e) {
        if (e.number() == errors::illegalFunctionCall && e.description() == "Empty line")
            findings.error(name, e.line(),
                           "the line is empty, but the station looks at the first character of every line "
                           "of the block list: it stops at start-up");
        else if (e.number() == errors::inputPastEnd && reads.empty())
            findings.error(name, 1, "the file is empty: the station stops at start-up");
        else if (e.number() == errors::inputPastEnd)
            findings.error(name, reads.back().line,
                           "the block list has no closing line beginning with #: the station stops at "
                           "start-up");
        else
            findings.error(name, e.line(), describe(e) + ": the station stops at start-up");
        return false;
    }
}

// Numbers of the topic files of `block` in the directory (21.QZ, 23.QZ: 1 and 3).
std::set<long> topicFilesOf(const std::filesystem::path& dir, int block) {
    std::set<long> topics;
    TextFiles files(dir);
    for (int topic = 1; topic <= mostChoices; ++topic)
        if (std::filesystem::exists(files.resolve(std::to_string(block) + std::to_string(topic) + ".QZ")))
            topics.insert(topic);
    return topics;
}

// A list's lines that begin with no number, when the number they lost is
// plain: a choice the list names nowhere though it is there to be taken.
void checkUnnumbered(const Section& section, const std::set<long>& available, const std::string& what,
                     const std::string& name, Findings& findings) {
    std::set<long> listed;
    std::vector<const FileRead*> unnumbered;
    for (const FileRead* r : section.lines) {
        if (auto number = listedNumber(r->text))
            listed.insert(*number);
        else
            unnumbered.push_back(r);
    }
    std::vector<long> missing;
    for (long n : available)
        if (!listed.count(n)) missing.push_back(n);
    for (std::size_t i = 0; i < unnumbered.size() && i < missing.size(); ++i) {
        std::string text = "the line does not begin with its number, and no line of the list names ";
        text += what;
        text += " " + std::to_string(missing[i]) + ": a student cannot tell which digit chooses it; write ";
        text += std::to_string(missing[i]) + " and a blank at its start";
        findings.error(name, unnumbered[i]->line, text);
    }
}

// Sections: 0 the block list, k the topics of block k, as the station
// reads them: a list is taken only up to its closing '#' line.
std::vector<Section> sectionsOf(const std::vector<FileRead>& reads) {
    std::vector<Section> sections(1);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (endsSection(reads[i])) {
            sections.back().closed = true;
            sections.emplace_back();
            sections.back().firstLine = i + 1 < reads.size() ? reads[i + 1].line : reads[i].line;
            continue;
        }
        Section& section = sections.back();
        if (reads[i].text.empty() && !section.emptyLine) section.emptyLine = &reads[i];
        section.lines.push_back(&reads[i]);
    }
    if (!sections[0].lines.empty()) sections[0].firstLine = sections[0].lines.front()->line;
    return sections;
}

// The lists of a catalog the station starts with, against what the station
// does with every block digit.
class Lists {
public:
    Lists(const std::filesystem::path& dir, const std::string& name, const std::vector<FileRead>& reads,
          Findings& findings)
        : dir_(dir), name_(name), sections_(sectionsOf(reads)), findings_(findings) {
        std::map<std::pair<long, std::string>, std::vector<int>> stops;  // line and text -> digits
        for (int block = 1; block <= mostChoices; ++block) {
            BlockRun run = chooseBlock(dir, block);
            outcome_[block] = run.outcome;
            if (run.outcome == Outcome::stopped)
                stops[{run.error->line(), describe(*run.error)}].push_back(block);
        }
        for (const auto& [key, blocks] : stops)
            findings_.error(name_, key.first,
                            key.second + ": the station stops when a student chooses " + blockList(blocks));
    }

    // Why a block whose list is there is refused.
    void reportRefusedLists() {
        for (int block = 1; block <= mostChoices; ++block) {
            if (outcome_[block] != Outcome::refused || !written(block)) continue;
            const Section& section = sections_[block];
            const std::string k = std::to_string(block);
            if (section.emptyLine)
                findings_.error(name_, section.emptyLine->line,
                                "the line is empty, so the station cannot read the topic list of block " + k +
                                    " and refuses the block; remove the line");
            else
                findings_.error(
                    name_, section.lines.empty() ? section.firstLine : section.lines.back()->line,
                    "the topic list of block " + k +
                        " has no closing line beginning with #, so the station refuses the block; "
                        "end the list with a line holding only #");
        }
    }

    void checkBlockList() {
        // The list is closed at once, on the file's first line.
        if (sections_[0].lines.empty() && sections_[0].closed)
            findings_.error(name_, 1,
                            "the block list is empty: a student sees no block to choose at the block prompt");
        checkRows(sections_[0], name_, "the block list", findings_);
        std::set<long> accepted;
        for (int block = 1; block <= mostChoices; ++block)
            if (outcome_[block] == Outcome::accepted) accepted.insert(block);
        checkUnnumbered(sections_[0], accepted, "block", name_, findings_);
        for (const FileRead* r : sections_[0].lines) {
            auto number = listedNumber(r->text);
            if (!number) continue;
            if (*number < 1 || *number > mostChoices)
                findings_.warning(name_, r->line,
                                  "block " + std::to_string(*number) +
                                      " cannot be chosen: a student types one digit, 1 to 9");
            else if (outcome_[*number] == Outcome::refused && !written(static_cast<std::size_t>(*number)))
                findings_.error(
                    name_, r->line,
                    "block " + std::to_string(*number) +
                        " is listed, but the catalog has no topic list for it: the station refuses it");
        }
        // The station takes block k when the k-th '#' line has a list after it.
        if (sections_.size() > mostChoices + 1 && written(mostChoices + 1))
            findings_.warning(name_, sections_[mostChoices + 1].firstLine,
                              "the catalog has more than nine topic lists: only blocks 1 to 9 can be chosen, "
                              "this list and those after it never");
    }

    // The lists of the blocks the station takes; their topics go to `topics`.
    void checkTopicLists(std::vector<ListedTopic>& topics) {
        for (int block = 1; block <= mostChoices && block < static_cast<int>(sections_.size()); ++block) {
            if (outcome_[block] != Outcome::accepted) continue;
            const Section& section = sections_[block];
            std::string label = "block " + std::to_string(block);
            if (section.lines.empty()) {
                findings_.warning(name_, section.firstLine,
                                  label + " can be chosen, but its topic list is empty");
                continue;
            }
            checkRows(section, name_, "the topic list of " + label, findings_);
            checkUnnumbered(section, topicFilesOf(dir_, block), "topic", name_, findings_);
            std::map<long, long> seen;  // topic -> line
            for (const FileRead* r : section.lines) {
                auto number = listedNumber(r->text);
                if (number && listable(*number, label, *r, seen))
                    topics.push_back(ListedTopic{block, static_cast<int>(*number), r->line});
            }
        }
    }

private:
    // A section k the teacher wrote: closed, or holding more than the empty
    // lines an editor leaves at the end.
    bool written(std::size_t k) const {
        if (k >= sections_.size()) return false;
        const Section& section = sections_[k];
        return section.closed || std::any_of(section.lines.begin(), section.lines.end(),
                                             [](const FileRead* r) { return !r->text.empty(); });
    }

    // A topic number a student can choose, listed for the first time.
    bool listable(long number, const std::string& label, const FileRead& r, std::map<long, long>& seen) {
        if (number < 1 || number > mostChoices) {
            findings_.warning(
                name_, r.line,
                "topic " + std::to_string(number) + " cannot be chosen: a student types one digit, 1 to 9");
            return false;
        }
        if (auto [it, fresh] = seen.emplace(number, r.line); !fresh) {
            findings_.warning(name_, r.line,
                              label + " lists topic " + std::to_string(number) + " again (first on line " +
                                  std::to_string(it->second) + "): both lines lead to the same file");
            return false;
        }
        return true;
    }

    const std::filesystem::path& dir_;
    const std::string& name_;
    std::vector<Section> sections_;
    Findings& findings_;
    std::array<Outcome, mostChoices + 1> outcome_{};
};

}  // namespace

CatalogVerdict checkCatalog(const std::filesystem::path& dir, Findings& findings) {
    CatalogVerdict verdict;
    TextFiles files(dir);
    auto path = files.resolve(catalogName);
    if (!std::filesystem::exists(path)) {
        findings.error(catalogName, 0, "the file is not there: the station stops at start-up");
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
    if (!startsUp(dir, name, reads, findings)) return verdict;

    Lists lists(dir, name, reads, findings);
    lists.reportRefusedLists();
    lists.checkBlockList();
    lists.checkTopicLists(verdict.topics);
    verdict.complete = true;
    return verdict;
}

}  // namespace testoria::check
