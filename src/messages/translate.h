// Messages of the teacher tools (--check, --report, --help and the rest of
// the command line) in the teacher's language, through gettext. The station's
// own screens are not translated.
//
//   tr("the catalog is empty")                        a fixed message
//   trf("line {1} is empty", line)                    with values: {1}, {2}, ... are
//                                                     replaced by the values as text
//   trn("{1} file checked", "{1} files checked", n)   a count: the form that fits n
//                                                     ({1} is n, further values {2}, ...)
//   trMark("...")                                     marks a message kept in a table
//                                                     for the catalog; tr() it where shown
//
// Messages are whole English sentences in the source, and the English text is
// the key in po/ru.po. The values are put in by fillIn, never through a
// printf-style format, so a catalog can change words but not what is read.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testoria {

inline constexpr const char* translationDomain = "testoria";

// Takes the locale from the environment (LC_ALL, LC_*, LANG, and LANGUAGE
// under a non-C locale), and the catalogs from `localeDir` only
// (LANG/LC_MESSAGES/testoria.mo below it). Every message is UTF-8: ours, and
// the C library's own (strerror), which come in the teacher's language too
// instead of transliterated; under a locale of another character set the
// characters are C.UTF-8's. Numbers stay as C writes them, with a decimal
// point: the journal and every CSV are read by programs, whatever the locale.
void useTeacherLanguage(const char* localeDir);

// The message in the teacher's language; the message itself when the catalog
// has no translation for it.
std::string tr(const char* message);

// `pattern` with {1} ... {9} replaced by the values in that order; a {N}
// without a value, and anything else in braces, stays as it is.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values);

inline constexpr const char* trMark(const char* message) {
    return message;
}

namespace translate_detail {
inline std::string_view asText(std::string_view text, std::string&) {
    return text;
}
inline std::string_view asText(const char* text, std::string&) {
    return text;
}
inline std::string_view asText(const std::string& text, std::string&) {
    return text;
}
inline std::string_view asText(char c, std::string& room) {
    room.assign(1, c);
    return room;
}
template <std::integral Number>
requires(!std::same_as<Number, char> && !std::same_as<Number, bool>) std::string_view
    asText(Number n, std::string& room) {
    room = std::to_string(n);
    return room;
}
std::string plural(const char* one, const char* many, unsigned long n);
}  // namespace translate_detail

template <typename... Values>
std::string trf(const char* message, const Values&... values) {
    std::string rooms[sizeof...(Values) + 1];
    std::size_t i = 0;
    return fillIn(tr(message), {translate_detail::asText(values, rooms[i++])...});
}

template <std::integral Count, typename... Values>
std::string trn(const char* one, const char* many, Count n, const Values&... values) {
    std::string rooms[sizeof...(Values) + 2];
    std::size_t i = 0;
    unsigned long forms = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    return fillIn(translate_detail::plural(one, many, forms),
                  {translate_detail::asText(n, rooms[i++]), translate_detail::asText(values, rooms[i++])...});
}

}  // namespace testoria
