#include "console/terminal/terminal_setup.h"

#include <curses.h>
#include <langinfo.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <ctime>

namespace testoria {

namespace {

bool utf8Locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

void setUtf8Locale() {
    if (!std::setlocale(LC_CTYPE, "") || !utf8Locale()) {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (std::setlocale(LC_CTYPE, name) && utf8Locale()) break;
    }
}

std::string capability(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return s;
}

WallClock systemWallClock() {
    auto t = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    WallClock w;
    w.year = local.tm_year + 1900;
    w.month = local.tm_mon + 1;
    w.day = local.tm_mday;
    w.hour = local.tm_hour;
    w.minute = local.tm_min;
    w.second = local.tm_sec;
    w.utcOffsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    auto sinceSecond = t - std::chrono::system_clock::from_time_t(secs);
    w.fraction = std::chrono::duration<double>(sinceSecond).count();
    if (w.fraction < 0 || w.fraction >= 1) w.fraction = 0;
    return w;
}

}  // namespace testoria
