// What the journal's two readers share: how one line is judged, and the
// reading of a journal's blocks on several threads (journal_blocks.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/translate.h"
#include "stats/journal_reader.h"

namespace testoria {

// A line longer than this is no row of ours: it is left out unread.
inline constexpr std::size_t longestJournalLine = 64 * 1024;
inline constexpr const char* tooLongLine = trMark("a line too long for a row");

// One line [begin, end) without its line end:
// passed over (empty, a header, a question row when only end rows are
// read), a row in `row`, or left out with the reason in `why`.
enum class LineOutcome { skipped, row, leftOut };
LineOutcome judgeJournalLine(char* begin, char* end, bool endRowsOnly, JournalRow& row,
                             std::vector<std::string_view>& scratch, std::string& why);

// Reads the first `size` bytes of the open journal `fd` in blocks on
// options.threads threads; rows and messages in file order, on this thread.
std::optional<JournalReading> readJournalInBlocks(int fd, long long size, const JournalReadOptions& options,
                                                  const std::string& name,
                                                  const std::function<void(const JournalRow&)>& onRow,
                                                  std::string* why);

}  // namespace testoria
