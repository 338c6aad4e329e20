/*
 * Shortens the list of findings in place. One pass moves the findings to show into a new list,
 * counting each kind, and reserves a place for a summary right after the last one shown; a second
 * pass fills those places from the counts. Places are held as indexes into the new list, so
 * nothing is erased from it until every summary is written.
 */
#include "check/repeated_findings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <tuple>

#include "messages/translate.h"

namespace testoria::check {

namespace {

// A finding's text with each run of digits as one '#'.
std::string withoutNumbers(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The cast is needed because isdigit is undefined for a negative char, which a byte
        // outside ASCII can be. "column 7" and "column 12" both come out as "column #".
        if (!std::isdigit(static_cast<unsigned char>(c)))
            out += c;
        else if (out.empty() || out.back() != '#')
            out += '#';
    }
    return out;
}

struct Repeats {
    std::size_t summaryAt = 0;  // in the findings kept
    std::size_t more = 0;
    long firstLine = 0, lastLine = 0;
};

}  // namespace

void summariseRepeats(std::vector<Finding>& findings) {
    using Kind = std::tuple<std::string, Severity, std::string>;
    std::map<Kind, std::size_t> seen;
    std::map<Kind, Repeats> repeats;
    std::vector<Finding> kept;
    for (Finding& f : findings) {
        // Built before the move below, which may empty the text and the file name.
        Kind kind{f.file, f.severity, withoutNumbers(f.what)};
        std::size_t n = ++seen[kind];
        if (n <= findingsShownPerKind) {
            kept.push_back(std::move(f));
            if (n == findingsShownPerKind) {
                // The place is taken at the fifth finding, before it is known whether a sixth
                // follows, so that no later insertion shifts the indexes already stored.
                repeats[kind].summaryAt = kept.size();
                kept.push_back(Finding{kept.back().file, 0, kept.back().severity, {}});  // filled below
            }
            continue;
        }
        Repeats& r = repeats[kind];
        // Zero only for the first finding left out, whose line starts the range.
        if (r.more++ == 0) r.firstLine = f.line;
        r.lastLine = f.line;
    }
    // Places taken for a summary that has nothing to say go again, the last first.
    std::vector<std::size_t> unused;
    for (const auto& [kind, r] : repeats) {
        if (r.more == 0) {
            unused.push_back(r.summaryAt);
            continue;
        }
        Finding& summary = kept[r.summaryAt];
        summary.line = r.firstLine;
        if (r.firstLine == 0)
            summary.what = trn("{1} more finding like the one above, not shown one by one",
                               "{1} more findings like the one above, not shown one by one", r.more);
        else if (r.firstLine == r.lastLine)
            summary.what =
                trn("{1} more finding like the one above, on this line, not shown one by one",
                    "{1} more findings like the one above, on this line, not shown one by one", r.more);
        else
            summary.what =
                trn("{1} more finding like the one above, from this line to line {2}, not shown one by one",
                    "{1} more findings like the one above, from this line to line {2}, not shown one by "
                    "one",
                    r.more, r.lastLine);
    }
    // The map runs in order of kind, not of place. Erasing from the highest index down keeps the
    // others valid: removing 12 leaves 5 where it was.
    std::sort(unused.rbegin(), unused.rend());
    for (std::size_t at : unused) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(at));
    findings = std::move(kept);
}

}  // namespace testoria::check
