/*
 * Turns calendar dates and times into seconds since the epoch by integer arithmetic alone, without
 * the system's time zone. Journal text is checked for shape, then digits, then ranges, and both it
 * and the viewer's clock go through the same day count, so their results can be subtracted.
 */
#include "watch/row_time.h"

#include <cstdio>

namespace testoria {

namespace {

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years run from March, which puts the leap day last.
    y -= m <= 2;
    // Rounds down for negative years too.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Does not check the length; the caller has.
bool digits(std::string_view s, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> rowTimeSeconds(std::string_view t) {
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd+dd:dd";
    if (t.size() != shape.size()) return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd') continue;
        // The '+' in the shape admits either sign.
        if (shape[i] == '+' ? (t[i] != '+' && t[i] != '-') : t[i] != shape[i]) return std::nullopt;
    }
    int year, month, day, hour, minute, second, offsetHours, offsetMinutes;
    if (!digits(t, 0, 4, year) || !digits(t, 5, 2, month) || !digits(t, 8, 2, day) ||
        !digits(t, 11, 2, hour) || !digits(t, 14, 2, minute) || !digits(t, 17, 2, second) ||
        !digits(t, 20, 2, offsetHours) || !digits(t, 23, 2, offsetMinutes))
        return std::nullopt;
    // Second 60 admits a leap second.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // The sign covers the minutes too: -01:30 is -90.
    const int offset = (t[19] == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset * 60;
}

std::int64_t epochSeconds(const WallClock& w) {
    return daysFromCivil(w.year, w.month, w.day) * 86400 + w.hour * 3600 + w.minute * 60 + w.second -
           w.utcOffsetMinutes * 60;
}

std::string dayText(const WallClock& w) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", w.year, w.month, w.day);
    return buf;
}

}  // namespace testoria
