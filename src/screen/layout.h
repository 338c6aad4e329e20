// The screen's fixed rows, which the station draws by and the checker and the
// bank import measure by: the upper window (rows 1-3), the work area from row
// 5, the status line on row 19 at its foot, the lower window (rows 20-23).
#pragma once

namespace testoria {

inline constexpr int workAreaTop = 5;              // a question's text, a heading or a list begins here
inline constexpr int workAreaBottom = 19;          // the work area's last row, the status line's
inline constexpr int statusRow = 19;               // the time bar and the rating, or a prompt
inline constexpr int lastTextRow = statusRow - 1;  // the last row a question or a list may take

}  // namespace testoria
