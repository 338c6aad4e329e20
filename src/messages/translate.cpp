/*
 * Sets up the locale and catalog once, then serves lookups through gettext and puts values into
 * the translated text afterwards. A lookup made before useTeacherLanguage has no catalog folder
 * bound.
 */
#include "messages/translate.h"

#include <langinfo.h>
#include <libintl.h>

#include <clocale>
#include <cstring>

namespace testoria {

namespace {

bool utf8Characters() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

void useTeacherLanguage(const char* localeDir) {
    std::setlocale(LC_ALL, "");
    if (!utf8Characters()) std::setlocale(LC_CTYPE, "C.UTF-8");
    // Must follow the LC_ALL call, which sets the numeric category too.
    std::setlocale(LC_NUMERIC, "C");
    bindtextdomain(translationDomain, localeDir);
    bind_textdomain_codeset(translationDomain, "UTF-8");
}

std::string tr(const char* message) {
    return dgettext(translationDomain, message);
}

std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    text.reserve(pattern.size());
    // One pass over the pattern only: inserted values are not scanned again, so a value "{2}"
    // stays literal.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // NUL when fewer than two characters follow, so "{1" at the end is copied unchanged.
        char digit = i + 2 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '{' && digit >= '1' && digit <= '9' && pattern[i + 2] == '}' &&
            static_cast<std::size_t>(digit - '1') < values.size()) {
            text += values.begin()[digit - '1'];
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

namespace translate_detail {
std::string plural(const char* one, const char* many, unsigned long n) {
    return dngettext(translationDomain, one, many, n);
}
}  // namespace translate_detail

}  // namespace testoria
