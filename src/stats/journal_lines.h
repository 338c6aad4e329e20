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

// Work a reader does on each block's rows where the block was read, so
// that only what must follow the file's order is left for one thread: first
// `rows` on the reading thread, with the block's rows in file order (their
// views valid until it returns), then `inOrder` on the calling thread, the
// blocks in file order. Both name the block by its slot, 0 up to
// journalBlockSlots(threads): what `rows` leaves in a slot stays there until
// `inOrder` has taken it, and a slot is used by one thread at a time.
class JournalBlockWork {
public:
    virtual ~JournalBlockWork() = default;
    virtual void rows(std::size_t slot, const std::vector<JournalRow>& rows) = 0;
    virtual void inOrder(std::size_t slot) = 0;
};
std::size_t journalBlockSlots(unsigned threads);

// Reads the first `size` bytes of the open journal `fd` in blocks on
// options.threads threads; rows (or, with `work`, the blocks' work) and
// messages in file order, on this thread.
std::optional<JournalReading> readJournalInBlocks(int fd, long long size, const JournalReadOptions& options,
                                                  const std::string& name,
                                                  const std::function<void(const JournalRow&)>& onRow,
                                                  std::string* why, JournalBlockWork* work = nullptr);

// The journal at `path` read in blocks on options.threads threads (at least
// one besides this), each block's rows given to `work`.
std::optional<JournalReading> readJournalBlocks(const std::filesystem::path& path,
                                                const JournalReadOptions& options, JournalBlockWork& work,
                                                std::string* why = nullptr);

}  // namespace testoria
