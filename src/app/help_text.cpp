/*
 * Builds the help as one string. The synopsis is copied unchanged, while the paragraphs and the
 * option table go through tr and then through one word wrapper. The wrapper ends its last line
 * itself, so helpText only appends the pieces and adds a newline where an empty line is wanted.
 * Translation happens at the call, so the language must have been chosen before it.
 */
#include "app/help_text.h"

#include <algorithm>
#include <string_view>

#include "messages/translate.h"

namespace testoria {

namespace {

// The synopsis is the command's own syntax and stays as it is; the rest of
// the help is in the teacher's language, each description wrapped to fit.
constexpr const char* synopsis =
    "usage: testoria [--dir DIR | DIR] [--work-dir DIR] [--soft-blink] [--bell-only]\n"
    "       testoria --check [DIR]\n"
    "       testoria --report [DIR] [--excel]\n"
    "       testoria --stats [DIR] [--topic T] [--group G] [--since D] [--until D]\n"
    "                [--first-attempt] [--format text|csv|html | --grades] [--excel]\n"
    "       testoria --watch [DIR] [--since D] [--group G]\n"
    "       testoria --import gift|aiken|xml FILE|- [--out TOPIC|-] [--title TITLE]\n"
    "                [--force]\n"
    "       testoria --import gift|aiken|xml FILE|- --split [--out DIR]\n"
    "                [--title BLOCK] [--force]\n"
    "       testoria --export gift|xml TOPIC|- [--out FILE|-] [--force]\n"
    "       testoria --help | --version\n";

// One entry of the option list. The option is printed as it stands; the description is the text
// handed to tr when the help is built, not when this table is initialized, which is before main
// has chosen a language.
struct OptionHelp {
    const char* option;
    const char* description;
};

// The entries are printed in this order. An entry may cover two options that share a description,
// as --since and --until do.
const OptionHelp optionHelp[] = {
    {"--dir DIR", trMark("run the station on the content in DIR: CONFIG.QZ, CATALOG.QZ, the topic files "
                         "11.QZ, 12.QZ, ... and PROTOCOL.QZ")},
    {"--work-dir DIR", trMark("keep the station's working file (the questions drawn) in DIR instead of "
                              "$XDG_RUNTIME_DIR/testoria or /tmp/testoria-UID")},
    {"--soft-blink",
     trMark("blink the blinking text in the station itself, for a terminal that shows no blink")},
    {"--bell-only", trMark("never open the sound device: the station plays no tones and rings the terminal's "
                           "bell for its beep (a station on a server)")},
    {"--check [DIR]", trMark("check the content in DIR (default: the current directory) without changing "
                             "it: one line for each problem, as FILE:LINE: error|warning: what is wrong, "
                             "then a summary; exit status 0 without errors, 1 with errors")},
    {"--report [DIR]",
     trMark("write DIR/PROTOCOL.QZ to standard output as CSV in UTF-8; lines that are not "
            "results are named on standard error (exit status 1); the group and the faculty "
            "come from DIR/JOURNAL.CSV where it holds the same test")},
    {"--stats [DIR]",
     trMark("the statistics of DIR/JOURNAL.CSV: per topic the tests and their final ratings, "
            "per question its facility and discrimination and how often each answer was "
            "marked, flags for questions to look at, per group the mean")},
    {"--watch [DIR]",
     trMark("a live view of the lab from DIR/JOURNAL.CSV for the supervisor, until q: a row for each station "
            "seen today with the student, the topic, the question reached, the rating and the state "
            "(answering, finished, ended by the supervisor, interrupted, silent); Enter shows a station's "
            "answers, s changes the order, / filters by group or topic; --since and --group as for --stats")},
    {"--topic T", trMark("only topic T (its file's name, 11 or 11.QZ)")},
    {"--group G", trMark("only group G, as the students typed it")},
    {"--since D, --until D", trMark("only tests from or up to D (YYYY-MM-DD, or YYYY-MM-DDTHH:MM)")},
    {"--first-attempt", trMark("only each student's first rated test of each topic (the same surname, group "
                               "and faculty), as Moodle's \"first attempt\"")},
    {"--format F", trMark("text (a table, the default), csv or html (one page)")},
    {"--grades",
     trMark("instead of the figures, the table of each test as CSV, as Moodle's grades report: a "
            "row for each rated test (topic, surname, group, faculty, date, time, ending, rating, "
            "questions asked) and its score on each question in the column of its record, q1, q2, "
            "... (empty where the test did not ask it); the tests chosen as for --stats")},
    {"--excel", trMark("CSV for a double-click in Excel or LibreOffice under a Russian locale: a byte-order "
                       "mark, ';' between fields and ',' in decimals")},
    {"--import gift|aiken|xml FILE",
     trMark("make a topic file in code page 866 from a question bank of a learning platform, in Moodle's "
            "GIFT, Aiken or Moodle XML format: multiple choice and multiple response questions are taken, "
            "true/false ones become two answers; other kinds, and what cannot be carried over, are named on "
            "standard error, then what the file held and what was written")},
    {"--title TITLE",
     trMark("the title of the topic made by --import (default: the bank's category, else the "
            "file's name); with --split, the name of the block, which also titles the questions outside "
            "every category")},
    {"--split",
     trMark("with --import: one topic file for each category of the bank, 11.QZ, 12.QZ, ... in the "
            "folder --out names (default: the current directory), and their catalog lines on "
            "standard output")},
    {"--export gift|xml TOPIC",
     trMark("write the questions of a topic file (such as DIR/11.QZ) in Moodle's GIFT or Moodle XML format, "
            "for a learning platform: every wording a student may see becomes a question of its own; "
            "imported again, the bank gives the same topic file")},
    {"--out FILE", trMark("write what --import or --export makes to FILE instead of standard output; an "
                          "existing FILE is not replaced")},
    {"--force", trMark("let --out replace an existing file")},
    {"--help", trMark("show this help")},
    {"--version", trMark("show the version")},
};

// The widest line in characters, indent included. A description indented by 18 therefore has 79 -
// 18 = 61 characters to a line.
constexpr std::size_t helpWidth = 79;
// The number of characters before a description, on its first line and on those that follow.
constexpr std::size_t optionColumn = 18;

// Counts characters, not bytes: the translations are UTF-8.
std::size_t shownLength(std::string_view text) {
    // In UTF-8 every byte of a character after its first has the form 10xxxxxx, which the mask
    // turns into 0x80. Leaving those out counts each character once: two Cyrillic letters take
    // four bytes and count as 2. A byte count would break Russian lines at about half the width.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// `text` wrapped at blanks into lines of at most `width` characters, each
// after `indent` blanks but the first, which follows `lead`.
std::string wrapped(std::string_view lead, std::string_view text, std::size_t indent, std::size_t width) {
    // The lead is copied as given and counts towards the width of the first line. It must bring
    // its own blanks, as none is added between it and the first word.
    std::string out(lead);
    std::size_t column = shownLength(lead);
    // True while the current line has no word yet. It keeps a blank from being put before the
    // first word, and keeps a word too long for any line from causing a break that would leave an
    // empty line; such a word runs past the width instead.
    bool lineStart = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        // The last word has no blank after it and reaches to the end. pos then becomes size + 1,
        // which ends the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(pos, end - pos);
        pos = end + 1;
        // Two blanks in a row give an empty word between them; skipping it makes any run of blanks
        // count as one.
        if (word.empty()) continue;
        // The 1 is the blank that would go before the word. With a width of 79 and 70 characters
        // already on the line, a word of 8 fits exactly (70 + 1 + 8 = 79) and a word of 9 moves to
        // the next line.
        if (!lineStart && column + 1 + shownLength(word) > width) {
            out += "\n" + std::string(indent, ' ');
            // The indent just written is already part of the new line's length.
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += shownLength(word);
        lineStart = false;
    }
    // The newline is added even when the text is empty, so whatever is appended next starts on a
    // line of its own.
    return out + "\n";
}

}  // namespace

// The text is put together anew on each call, in the language that tr uses at that moment.
std::string helpText() {
    std::string text = synopsis;
    // The synopsis already ends its last line, so this newline makes an empty line before the
    // paragraph. The same is done before each paragraph further down.
    text += "\n" + wrapped("",
                           tr("Without an option, runs the testing station on the content in the current "
                              "directory."),
                           0, helpWidth);
    text += "\n";
    for (const auto& [option, description] : optionHelp) {
        std::string lead = "  " + std::string(option);
        // The options are plain ASCII, so size() is also their width here. A lead of up to 16
        // characters shares the line with its description and keeps at least two blanks before it:
        // "  --work-dir DIR" is 16. "  --first-attempt" is 17 and gets a line to itself.
        if (lead.size() + 1 >= optionColumn) {
            text += lead + "\n";
            lead.clear();
        }
        // Pads a short option up to the description's column. After clear() it gives 18 blanks
        // instead, so a description that starts below its option lines up with the others.
        lead.resize(optionColumn, ' ');
        text += wrapped(lead, tr(description), optionColumn, helpWidth);
    }
    // From here on the paragraphs use the full width again, with no lead and no indent.
    text +=
        "\n" + wrapped("",
                       tr("An option's value may follow it (--format csv) or be joined to it with '=' "
                          "(--format=csv); options and the directory or file come in any order, and "
                          "after '--' nothing is taken for an option. A FILE or TOPIC of '-' is read from "
                          "standard input, --out - writes to standard output."),
                       0, helpWidth);
    text += "\n" + wrapped("", tr("Exit status 2: a wrong command line, or a directory that cannot be read."),
                           0, helpWidth);
    return text;
}

}  // namespace testoria
