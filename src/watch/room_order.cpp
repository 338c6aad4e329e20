// The order and the filter of the room's list.
#include <algorithm>
#include <cctype>

#include "text/cp866.h"
#include "watch/room_view.h"

namespace testoria {

namespace {

// Capitals of CP866 text: Latin and Cyrillic small letters raised.
std::string capitals(std::string_view cp866) {
    std::string out(cp866);
    for (char& ch : out) {
        // Read as unsigned, since plain char may be signed and the Cyrillic codes above 127 would
        // then be negative and match no range.
        const auto c = static_cast<unsigned char>(ch);
        // CP866 splits its small Cyrillic letters into two blocks, each at its own distance from
        // the capitals: 160 goes to 128, 224 to 144.
        if ((c >= 'a' && c <= 'z') || (c >= 160 && c <= 175))  // and а-п
            ch = static_cast<char>(c - 32);
        else if (c >= 224 && c <= 239)
            ch = static_cast<char>(c - 80);  // р-я
        else if (c == 241)
            ch = static_cast<char>(240);  // ё
    }
    return out;
}

// "lab2" before "lab10": runs of digits compared as numbers.
bool naturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
            // Leading zeros go but one digit stays, so "lab007" and "lab7" tie on the number and
            // "0" is not left empty.
            std::string_view na = a.substr(i, ie - i), nb = b.substr(j, je - j);
            while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
            // Without leading zeros the longer run is the larger number, so 2 comes before 10, and
            // no run has to fit an integer type.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    // At least one name has run out here; the one with less left goes first, "lab" before "lab1".
    return a.size() - i < b.size() - j;
}

// Those that need the supervisor first.
int urgency(StationState s) {
    // A smaller number stands higher in the list; shownStations takes it as the sort key.
    switch (s) {
        case StationState::silent:
            return 0;
        case StationState::interrupted:
            return 1;
        case StationState::answering:
            return 2;
        case StationState::supervisor:
            return 3;
        case StationState::finished:
            return 4;
    }
    return 5;
}

}  // namespace

bool passesFilter(const StationTest& t, const std::string& filter) {
    if (filter.empty()) return true;
    const std::string wanted = capitals(filter);
    // The filter is in CP866 and the entry in UTF-8, so the fields are converted before comparing.
    // Group and file name must match whole, the file with or without its extension, while the
    // title may match in part.
    const std::string file = capitals(utf8ToCp866(t.topicFile));
    const auto dot = file.rfind('.');
    return capitals(utf8ToCp866(t.group)) == wanted || file == wanted ||
           (dot != std::string::npos && file.substr(0, dot) == wanted) ||
           capitals(utf8ToCp866(t.topicTitle)).find(wanted) != std::string::npos;
}

std::vector<const StationTest*> shownStations(const RoomView& view, const RoomMoment& at) {
    // The pointers lead into the room's own vector, so they hold only until the next Room::take or
    // clear.
    std::vector<const StationTest*> shown;
    for (const StationTest& t : at.room.stations())
        if (passesFilter(t, view.filter)) shown.push_back(&t);
    auto byStation = [](const StationTest* a, const StationTest* b) {
        return naturalLess(a->station, b->station);
    };
    auto key = [&](const StationTest* t) -> long {
        switch (view.sort) {
            case SortOrder::state:
                return urgency(stateOf(*t, at.nowSeconds, at.lab.silentAfterSeconds));
            case SortOrder::rating:
                // Negated to put high ratings first: 100 gives -100, ahead of 50 with -50.
                return -t->rating();
            default:
                return 0;
        }
    };
    // Ties on the key fall to the station name; names that tie as well keep the order first seen,
    // which the stable sort preserves.
    std::stable_sort(shown.begin(), shown.end(), [&](const StationTest* a, const StationTest* b) {
        if (view.sort == SortOrder::surname && a->surname != b->surname) return a->surname < b->surname;
        const long ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        return byStation(a, b);
    });
    return shown;
}

}  // namespace testoria
