// HTML of a question bank (Moodle's html format, GIFT's [html]) as the plain
// text a student should read, through libxml2's HTML parser: tags go, every
// entity (named or numbered) becomes its character, runs of white space are
// one blank as a browser shows them (kept inside <pre>), and <br>, paragraphs,
// list items, headings, table rows and the like end a line. An image is
// shown by its alternative text in brackets. Scripts and styles go whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testoria {

// The lines of the text, UTF-8, without empty ones; `images` counts the
// images (whose pictures the station cannot show).
std::vector<std::string> plainLinesOfHtml(std::string_view html, int* images = nullptr);

// Whether a text of Moodle's own format holds HTML: a tag or an entity.
bool looksLikeHtml(std::string_view text);

}  // namespace testoria
