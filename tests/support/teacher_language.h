// For tests: the teacher tools' messages in a chosen language, as the program
// sets them up, with the catalogs of the build tree. The Russian locale is
// made when the system lacks it (localedef into a private folder named by
// LOCPATH); `available()` is false when it cannot be made, and the test
// should skip.
#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "messages/translate.h"

namespace testoria {

class TeacherLanguage {
public:
    explicit TeacherLanguage(const char* locale) {
        const char* old = std::setlocale(LC_ALL, nullptr);
        savedLocale_ = old ? old : "C";
        if (const char* env = std::getenv("LC_ALL")) savedEnv_ = env;
        available_ = std::setlocale(LC_MESSAGES, locale) || makeLocale(locale);
        ::setenv("LC_ALL", locale, 1);
        useTeacherLanguage(TESTORIA_BUILD_LOCALE_DIR);
    }
    ~TeacherLanguage() {
        if (savedEnv_)
            ::setenv("LC_ALL", savedEnv_->c_str(), 1);
        else
            ::unsetenv("LC_ALL");
        std::setlocale(LC_ALL, savedLocale_.c_str());
        if (!dir_.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    TeacherLanguage(const TeacherLanguage&) = delete;
    TeacherLanguage& operator=(const TeacherLanguage&) = delete;
    bool available() const { return available_; }

private:
    // Only "xx_YY.UTF-8" names are made, into a private folder: a locale added
    // to the system's archive would not be seen by this process any more.
    bool makeLocale(const std::string& name) {
        auto dot = name.find('.');
        if (dot == std::string::npos) return false;
        dir_ = std::filesystem::temp_directory_path() / ("testoria-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        std::string command = "localedef -i " + name.substr(0, dot) + " -f UTF-8 '" + (dir_ / name).string() +
                              "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir_ / name)) return false;
        ::setenv("LOCPATH", dir_.c_str(), 1);
        return std::setlocale(LC_MESSAGES, name.c_str()) != nullptr;
    }

    std::string savedLocale_;
    std::optional<std::string> savedEnv_;
    std::filesystem::path dir_;
    bool available_ = false;
};

// English left in a message of another language: the first two words of
// Latin letters in a row (each of two letters or more, blanks between them),
// or "" when there are none. An option (--out), a file name (CONFIG.QZ) or a
// command (chmod o-r) stands alone; a sentence of English does not.
inline std::string englishIn(const std::string& text) {
    std::string previous, word;
    bool wordIsName = false, previousFollowedByBlank = false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (letter(c)) {
            if (word.empty())
                wordIsName = i > 0 && (text[i - 1] == '-' || text[i - 1] == '.' || text[i - 1] == '$');
            word += c;
            continue;
        }
        if (!word.empty()) {
            const bool counts = word.size() >= 2 && !wordIsName && c != '.' && c != '-' && c != '=';
            if (counts && !previous.empty() && previousFollowedByBlank)
                return previous.append(" ").append(word);
            previous = counts ? word : "";
            word.clear();
            previousFollowedByBlank = c == ' ';
        } else if (c != ' ') {
            previous.clear();
        }
    }
    return "";
}

}  // namespace testoria
