// The check of CATALOG.QZ: chooseTopic itself, once for every block digit
// a student can type, tells which blocks are refused and where the station
// stops; the sections as read give the block and topic lists, their rows on
// the screen and the topics whose files must be there.
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "check/check_support.h"
#include "console/virtual/virtual_console.h"
#include "content/catalog.h"
#include "messages/translate.h"
#include "screen/status_line.h"

namespace testoria::check {

namespace {

constexpr int mostChoices = 9;                              // a block or topic is typed as one digit
constexpr int firstListRow = 7, lastListRow = lastTextRow;  // the prompt takes the status row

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

// "block 2", "blocks 2 or 3", "blocks 2, 3 or 5".
std::string blockList(const std::vector<int>& blocks) {
    std::string numbers;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        numbers += (i ? ", " : "") + std::to_string(blocks[i]);
    std::string last = blocks.empty() ? std::string() : std::to_string(blocks.back());
    numbers = numbers.empty() ? last : trf("{1} or {2}", numbers, last);
    return trn("block {2}", "blocks {2}", blocks.size(), numbers);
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
                             trf("the line is {1} characters long and wraps from column 2 onto {2} rows",
                                 r->text.size(), rows));
    }
    auto rows = listRows(texts, listColumn, firstListRow, lastListRow);
    if (rows.overflowAt)
        findings.warning(name, section.lines[*rows.overflowAt]->line,
                         trf("{1} runs below row 18 over the prompt: rows 7 to 18 hold 12 lines", what));
}

// The start-up's verdict: confirmCatalog on a virtual console. False (with
// the error found) when the station stops there.
bool startsUp(const std::filesystem::path& dir, const std::string& name, const FileReads& reads,
              Findings& findings) {
    VirtualConsole console(dir);
    Station st(console);
    try {
        confirmCatalog(st);
        return true;
    } catch (const StationError& e) {
        if (e.number() == errors::illegalFunctionCall && e.description() == "Empty line")
            findings.error(name, e.line(),
                           tr("the line is empty, but the station looks at the first character of every line "
                              "of the block list: it stops at start-up"));
        else if (e.number() == errors::inputPastEnd && reads.empty())
            findings.error(name, 1, tr("the file is empty: the station stops at start-up"));
        else if (e.number() == errors::inputPastEnd)
            findings.error(name, reads.back().line,
                           tr("the block list has no closing line beginning with #: the station stops at "
                              "start-up"));
        else
            findings.error(name, e.line(), trf("{1}: the station stops at start-up", describe(e)));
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
// `finding` names the number with {1}.
void checkUnnumbered(const Section& section, const std::set<long>& available, const char* finding,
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
        findings.error(name, unnumbered[i]->line, trf(finding, missing[i]));
    }
}

// Sections: 0 the block list, k the topics of block k, as the station
// reads them: a list is taken only up to its closing '#' line.
std::vector<Section> sectionsOf(const FileReads& reads) {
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
    Lists(const std::filesystem::path& dir, const std::string& name, const FileReads& reads,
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
            findings_.error(
                name_, key.first,
                trf("{1}: the station stops when a student chooses {2}", key.second, blockList(blocks)));
    }

    // Why a block whose list is there is refused.
    void reportRefusedLists() {
        for (int block = 1; block <= mostChoices; ++block) {
            if (outcome_[block] != Outcome::refused || !written(block)) continue;
            const Section& section = sections_[block];
            const std::string k = std::to_string(block);
            if (section.emptyLine)
                findings_.error(name_, section.emptyLine->line,
                                trf("the line is empty, so the station cannot read the topic list of block "
                                    "{1} and refuses the block; remove the line",
                                    k));
            else
                findings_.error(
                    name_, section.lines.empty() ? section.firstLine : section.lines.back()->line,
                    trf("the topic list of block {1} has no closing line beginning with #, so the station "
                        "refuses the block; end the list with a line holding only #",
                        k));
        }
    }

    // The last list of the file without its closing '#' line: the station
    // shows every line of it, but a station of the old kind leaves its last
    // line out, and so would every edit that adds a list after it.
    void reportUnclosedLastList() {
        const int block = static_cast<int>(sections_.size()) - 1;
        if (block < 1 || block > mostChoices || outcome_[block] != Outcome::accepted) return;
        const Section& section = sections_[block];
        if (section.closed) return;
        const FileRead* last = nullptr;
        for (const FileRead* r : section.lines)
            if (!r->text.empty()) last = r;
        if (!last) return;
        findings_.error(
            name_, last->line,
            trf("the topic list of block {1} has no closing line beginning with #: the station "
                "shows every line of it, but older stations leave out this last one; end the list "
                "with a line holding only #",
                block));
    }

    void checkBlockList() {
        // The list is closed at once, on the file's first line.
        if (sections_[0].lines.empty() && sections_[0].closed)
            findings_.error(
                name_, 1,
                tr("the block list is empty: a student sees no block to choose at the block prompt"));
        checkRows(sections_[0], name_, tr("the block list"), findings_);
        std::set<long> accepted;
        for (int block = 1; block <= mostChoices; ++block)
            if (outcome_[block] == Outcome::accepted) accepted.insert(block);
        checkUnnumbered(sections_[0], accepted,
                        trMark("the line does not begin with its number, and no line of the list names block "
                               "{1}: a student cannot tell which digit chooses it; write {1} and a blank at "
                               "its start"),
                        name_, findings_);
        for (const FileRead* r : sections_[0].lines) {
            auto number = listedNumber(r->text);
            if (!number) continue;
            if (*number < 1 || *number > mostChoices)
                findings_.warning(
                    name_, r->line,
                    trf("block {1} cannot be chosen: a student types one digit, 1 to 9", *number));
            else if (outcome_[*number] == Outcome::refused && !written(static_cast<std::size_t>(*number)))
                findings_.error(name_, r->line,
                                trf("block {1} is listed, but the catalog has no topic list for it: the "
                                    "station refuses it",
                                    *number));
        }
        // The station takes block k when the k-th '#' line has a list after it.
        if (sections_.size() > mostChoices + 1 && written(mostChoices + 1))
            findings_.warning(
                name_, sections_[mostChoices + 1].firstLine,
                tr("the catalog has more than nine topic lists: only blocks 1 to 9 can be chosen, "
                   "this list and those after it never"));
    }

    // The lists of the blocks the station takes; their topics go to `topics`.
    void checkTopicLists(std::vector<ListedTopic>& topics) {
        for (int block = 1; block <= mostChoices && block < static_cast<int>(sections_.size()); ++block) {
            if (outcome_[block] != Outcome::accepted) continue;
            const Section& section = sections_[block];
            if (section.lines.empty()) {
                findings_.warning(name_, section.firstLine,
                                  trf("block {1} can be chosen, but its topic list is empty", block));
                continue;
            }
            checkRows(section, name_, trf("the topic list of block {1}", block), findings_);
            checkUnnumbered(section, topicFilesOf(dir_, block),
                            trMark("the line does not begin with its number, and no line of the list names "
                                   "topic {1}: a student cannot tell which digit chooses it; write {1} and a "
                                   "blank at its start"),
                            name_, findings_);
            std::map<long, long> seen;  // topic -> line
            for (const FileRead* r : section.lines) {
                auto number = listedNumber(r->text);
                if (number && listable(*number, block, *r, seen))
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
    bool listable(long number, int block, const FileRead& r, std::map<long, long>& seen) {
        if (number < 1 || number > mostChoices) {
            findings_.warning(name_, r.line,
                              trf("topic {1} cannot be chosen: a student types one digit, 1 to 9", number));
            return false;
        }
        if (auto [it, fresh] = seen.emplace(number, r.line); !fresh) {
            findings_.warning(
                name_, r.line,
                trf("block {1} lists topic {2} again (first on line {3}): both lines lead to the "
                    "same file",
                    block, number, it->second));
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
        findings.error(catalogName, 0, tr("the file is not there: the station stops at start-up"));
        return verdict;
    }
    std::string name = path.filename().string();
    FileReads reads;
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
    lists.reportUnclosedLastList();
    lists.checkBlockList();
    lists.checkTopicLists(verdict.topics);
    verdict.complete = true;
    return verdict;
}

}  // namespace testoria::check
