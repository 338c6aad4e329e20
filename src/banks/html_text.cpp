/*
 * Parses HTML with libxml2 and walks the tree once, in document order, to collect its text as
 * plain lines. The walk hands text to Lines, which folds blanks and closes a line where <br> or a
 * block element asks for it; take() closes the last line and gives them all away. looksLikeHtml
 * works apart from this: it looks at the raw characters and parses nothing.
 */
#include "banks/html_text.h"

#include <array>
#include <climits>
#include <memory>

#include "banks/xml_library.h"

namespace testoria {

namespace {

// White space as HTML takes it, and control characters with it.
bool isSpace(char c) {
    // Without the cast, the bytes of UTF-8 letters beyond ASCII are negative where char is signed,
    // and would count as white space.
    return c == ' ' || static_cast<unsigned char>(c) < 32;
}

std::string_view nameOf(const xmlNode* node) {
    return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

// The elements that end a line before and after them.
bool breaksLine(std::string_view name) {
    static constexpr std::array<std::string_view, 26> blocks{
        "p",  "div",     "li",      "ul",      "ol",     "dl",     "dt",     "dd",     "h1",
        "h2", "h3",      "h4",      "h5",      "h6",     "tr",     "table",  "pre",    "blockquote",
        "hr", "address", "section", "article", "header", "footer", "figure", "caption"};
    for (auto b : blocks)
        if (b == name) return true;
    return false;
}

class Lines {
public:
    void text(std::string_view t, bool pre) {
        for (char c : t) {
            if (pre && c == '\n') {
                end();
            } else if (!pre && isSpace(c)) {
                // A blank is only remembered here and written before the next visible character,
                // so "a \n b" gives "a b" and blanks at the start or end of a line vanish.
                pendingBlank_ = !line_.empty();
            } else {
                if (pendingBlank_) line_ += ' ';
                pendingBlank_ = false;
                line_ += isSpace(c) ? ' ' : c;
            }
        }
    }
    void end() {
        pendingBlank_ = false;
        while (!line_.empty() && line_.back() == ' ') line_.pop_back();
        if (!line_.empty()) lines_.push_back(std::move(line_));
        // A moved-from string has no specified value, so it is cleared before the next line grows
        // in it.
        line_.clear();
    }
    std::vector<std::string> take() {
        end();
        return std::move(lines_);
    }

private:
    std::vector<std::string> lines_;
    std::string line_;
    bool pendingBlank_ = false;
};

void walk(const xmlNode* node, Lines& lines, bool pre, int& images, int depth) {
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content) lines.text(reinterpret_cast<const char*>(node->content), pre);
            continue;
        }
        if (node->type != XML_ELEMENT_NODE) continue;
        std::string_view name = nameOf(node);
        if (name == "script" || name == "style" || name == "head") continue;
        if (name == "br") {
            lines.end();
            continue;
        }
        if (name == "img") {
            ++images;
            xmlChar* alt = libxml().xmlGetProp(node, reinterpret_cast<const xmlChar*>("alt"));
            if (alt && *alt) {
                lines.text("[", false);
                lines.text(reinterpret_cast<const char*>(alt), false);
                lines.text("]", false);
            }
            libxml().xmlFree(alt);
            continue;
        }
        bool block = breaksLine(name);
        // Inline elements close no line and add no blank: "a<b>c</b>" gives "ac". Siblings are
        // taken by the loop, so only nesting uses up the stack.
        if (block) lines.end();
        // The parser nests no deeper than its own limit; this guards the stack.
        if (depth < 256) walk(node->children, lines, pre || name == "pre", images, depth + 1);
        if (block) lines.end();
    }
}

struct DocFree {
    void operator()(xmlDoc* d) const { libxml().xmlFreeDoc(d); }
};

}  // namespace

std::vector<std::string> plainLinesOfHtml(std::string_view html, int* images) {
    int counted = 0;
    Lines lines;
    // libxml2 takes the length as an int. Empty or longer input gives no lines and a count of 0.
    if (!html.empty() && html.size() < static_cast<std::size_t>(INT_MAX)) {
        std::unique_ptr<xmlDoc, DocFree> doc(libxml().htmlReadMemory(
            html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
            HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NOBLANKS));
        if (doc) walk(libxml().xmlDocGetRootElement(doc.get()), lines, false, counted, 0);
    }
    if (images) *images = counted;
    return lines.take();
}

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "&name;" or "&#123;" at text[at].
bool entityAt(std::string_view text, std::size_t at) {
    std::size_t semi = text.find(';', at + 1);
    // The semicolon may stand at most ten characters after "&", so a name has up to nine; "&;" is
    // none.
    if (semi == std::string_view::npos || semi - at > 10 || semi == at + 1) return false;
    for (std::size_t k = at + 1; k < semi; ++k) {
        char n = text[k];
        if (!isLetter(n) && !(n >= '0' && n <= '9') && !(k == at + 1 && n == '#')) return false;
    }
    return true;
}

}  // namespace

bool looksLikeHtml(std::string_view text) {
    // Writing i + 1 < size instead of i < size - 1 keeps an empty text from wrapping round. "a <
    // b" is no HTML, as a blank follows the "<", but "a<b" counts as a tag.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        char c = text[i], next = text[i + 1];
        if (c == '<' && (isLetter(next) || next == '/' || next == '!')) return true;
        if (c == '&' && entityAt(text, i)) return true;
    }
    return false;
}

}  // namespace testoria
