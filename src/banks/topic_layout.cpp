/*
 * Turns the layout of a topic and of a record into one-line text items and parses such items back.
 * The layoutItems functions write them; LayoutItems gathers them through add, and takeTopic has to
 * run before takeRecord, which empties the collection whatever it finds. Malformed items raise no
 * exception: they give nullopt or a default RecordLayout. The last two functions escape an item
 * for an XML comment and undo it.
 */
#include "banks/topic_layout.h"

#include <charconv>

namespace testoria {

namespace {

// Items: "topic ENCODING ENDS RECORDS [open]", "count TEXT", "title TEXT",
// "before TEXT", "closing TEXT"; "record PARTS" then "line TEXT" for each of
// its lines; "part N" for a further question of the record above.
constexpr std::string_view topicItem = "topic ", countItem = "count ", titleItem = "title ",
                           beforeItem = "before ", closingItem = "closing ", recordItem = "record ",
                           lineItem = "line ", partItem = "part ";

// The encodings' names in the items.
constexpr std::pair<ContentEncoding, std::string_view> layoutNames[] = {
    {ContentEncoding::cp866, "cp866"},
    {ContentEncoding::utf8, "utf-8"},
    {ContentEncoding::utf8WithMark, "utf-8-mark"},
    {ContentEncoding::windows1251, "windows-1251"},
    {ContentEncoding::koi8r, "koi8-r"},
};

std::string_view layoutName(ContentEncoding e) {
    for (const auto& [encoding, name] : layoutNames)
        if (encoding == e) return name;
    // Reached only by an encoding without a row in layoutNames; it would be read back as cp866, so
    // a new encoding needs its row.
    return "cp866";
}

std::optional<ContentEncoding> layoutEncoding(std::string_view name) {
    for (const auto& [encoding, n] : layoutNames)
        if (n == name) return encoding;
    return std::nullopt;
}

// The whole text must be a decimal number that fits a long: "12" gives 12, while "", "12x", "+5"
// and "-1" give nullopt.
std::optional<long> numberOf(std::string_view text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// "WORD REST": the word, and the rest in `rest`.
std::string_view firstWord(std::string_view text, std::string_view& rest) {
    auto blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    return word;
}

}  // namespace

std::vector<std::string> layoutItems(const TopicLayout& layout) {
    std::vector<std::string> items;
    if (!layout.present) return items;
    // A file of 25 records gives "topic cp866 crlf 25", with " open" added when its last line has
    // no line end.
    items.push_back(std::string(topicItem) + std::string(layoutName(layout.encoding)) +
                    (layout.crlf ? " crlf " : " lf ") + std::to_string(layout.records) +
                    (layout.endsWithLineEnd ? "" : " open"));
    // Count and title are written even when empty, because takeTopic refuses a topic that lacks
    // either item.
    items.push_back(std::string(countItem) + layout.countLine);
    items.push_back(std::string(titleItem) + layout.titleLine);
    for (const auto& l : layout.before) items.push_back(std::string(beforeItem) + l);
    for (const auto& l : layout.closing) items.push_back(std::string(closingItem) + l);
    return items;
}

std::vector<std::string> layoutItems(const RecordLayout& layout) {
    std::vector<std::string> items;
    // The record's lines go only with part 0; a later part writes just its number.
    if (layout.part > 0) {
        items.push_back(std::string(partItem) + std::to_string(layout.part));
        return items;
    }
    if (layout.lines.empty()) return items;
    items.push_back(std::string(recordItem) + std::to_string(layout.parts));
    for (const auto& l : layout.lines) items.push_back(std::string(lineItem) + l);
    return items;
}

std::optional<TopicLayout> LayoutItems::takeTopic() {
    if (items_.empty() || !items_.front().starts_with(topicItem)) return std::nullopt;
    TopicLayout layout;
    // "topic utf-8 lf 12 open" is cut into "utf-8", "lf", "12" and "open", with rest and tail
    // taking turns as the remainder. These views point into items_, so they are used up before the
    // erase below.
    std::string_view rest = std::string_view(items_.front()).substr(topicItem.size()), tail;
    std::string_view encoding = firstWord(rest, tail);
    std::string_view ends = firstWord(tail, rest);
    std::string_view last;
    auto records = numberOf(firstWord(rest, last));
    if (!last.empty() && last != "open") return std::nullopt;
    layout.endsWithLineEnd = last.empty();
    auto known = layoutEncoding(encoding);
    if (!known || (ends != "crlf" && ends != "lf") || !records) return std::nullopt;
    layout.present = true;
    layout.encoding = *known;
    layout.crlf = ends == "crlf";
    layout.records = *records;
    std::size_t i = 1;
    bool count = false, title = false;
    // Stops at the first item of another kind, which stays for takeRecord. A repeated count or
    // title replaces the earlier one; before and closing lines add up in order.
    for (; i < items_.size(); ++i) {
        std::string_view item = items_[i];
        if (item.starts_with(countItem)) {
            layout.countLine = item.substr(countItem.size());
            count = true;
        } else if (item.starts_with(titleItem)) {
            layout.titleLine = item.substr(titleItem.size());
            title = true;
        } else if (item.starts_with(beforeItem)) {
            layout.before.emplace_back(item.substr(beforeItem.size()));
        } else if (item.starts_with(closingItem)) {
            layout.closing.emplace_back(item.substr(closingItem.size()));
        } else {
            break;
        }
    }
    // Erased before the check for count and title, so an incomplete topic does not stand in front
    // of the record's items.
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!count || !title) return std::nullopt;
    return layout;
}

RecordLayout LayoutItems::takeRecord() {
    RecordLayout layout;
    std::vector<std::string> items;
    // The swap empties items_ on every return path, so nothing carries over to the next question,
    // and keeps the strings alive for the view below.
    items.swap(items_);
    if (items.empty()) return layout;
    std::string_view first = items.front();
    if (first.starts_with(partItem)) {
        auto part = numberOf(first.substr(partItem.size()));
        if (part && *part > 0 && items.size() == 1) layout.part = static_cast<int>(*part);
        return layout;
    }
    if (!first.starts_with(recordItem)) return layout;
    auto parts = numberOf(first.substr(recordItem.size()));
    if (!parts || *parts < 1 || *parts > 9) return layout;
    std::vector<std::string> lines;
    // One foreign item drops the whole record: layout is filled only after the loop, so it is
    // still the default here.
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!items[i].starts_with(lineItem)) return layout;
        lines.push_back(items[i].substr(lineItem.size()));
    }
    if (lines.empty()) return layout;
    layout.lines = std::move(lines);
    layout.parts = static_cast<int>(*parts);
    return layout;
}

// Writing each "-" as "\d" rules out both "--" and a final "-"; doubling the backslash keeps a
// literal "\d" distinct. For example, "a--b" becomes "a\d\db".
std::string xmlCommentText(std::string_view item) {
    std::string out;
    out.reserve(item.size());
    for (char c : item) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '-')
            out += "\\d";
        else
            out += c;
    }
    return out;
}

std::string itemOfXmlComment(std::string_view comment) {
    std::string out;
    out.reserve(comment.size());
    for (std::size_t i = 0; i < comment.size(); ++i) {
        // Pairs are consumed from the left, so "\\d" gives "\d" and not a hyphen. A lone backslash
        // at the end is kept as it is.
        if (comment[i] == '\\' && i + 1 < comment.size()) {
            char next = comment[++i];
            out += next == 'd' ? '-' : next;
        } else {
            out += comment[i];
        }
    }
    return out;
}

}  // namespace testoria
