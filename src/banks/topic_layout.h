// What a topic file holds beyond its questions, so that a topic exported to a
// bank and imported again is the same file byte for byte: its encoding and
// line ends, its count and title lines, the lines before its first record,
// its closing lines, and each record's own lines where they differ from the
// way the import writes a question (a wording group, numbers out of order,
// blanks, other answer marks). The export writes these as marked comments
// of the bank (GIFT "//@ ..." lines, XML "<!--@ ... -->"), which Moodle
// ignores; the import takes a record's lines back only while its questions
// are still the ones they give, so a question edited in the bank is written
// afresh.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/content_encoding.h"

namespace testoria {

struct TopicLayout {
    bool present = false;
    ContentEncoding encoding = ContentEncoding::cp866;
    bool crlf = true;
    bool endsWithLineEnd = true;       // the last line has its line end
    long records = 0;                  // the records the file held
    std::string countLine, titleLine;  // lines 1 and 2, UTF-8
    std::vector<std::string> before;   // the lines between the title and the first record
    std::vector<std::string> closing;  // the lines after the last record
};

struct RecordLayout {
    std::vector<std::string> lines;  // the record's lines, UTF-8; empty when it is written as imported
    int parts = 1;                   // questions the record gives (one for each wording shown)
    int part = 0;                    // which of them this question is
};

// The comments' texts (without the comment marks), one a line.
std::vector<std::string> layoutItems(const TopicLayout& layout);
std::vector<std::string> layoutItems(const RecordLayout& layout);

// Gathers the items of one question (and, before the first, of the file).
class LayoutItems {
public:
    void add(std::string_view item) { items_.emplace_back(item); }
    bool empty() const { return items_.empty(); }
    // The file's layout, when the items hold it (taken out of them).
    std::optional<TopicLayout> takeTopic();
    // The record's layout of the items left, and clears them.
    RecordLayout takeRecord();

private:
    std::vector<std::string> items_;
};

// An item in an XML comment, which may hold no "--" and not end with "-",
// and back.
std::string xmlCommentText(std::string_view item);
std::string itemOfXmlComment(std::string_view comment);

}  // namespace testoria
