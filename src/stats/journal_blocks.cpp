// The journal read on several threads: the file is cut into blocks; each
// worker reads a block (and as much after it as the longest line needs),
// splits and judges the lines that begin in it, and leaves its rows and
// messages in a slot; the calling thread takes the slots in file order and
// hands the rows on, numbering the lines as it goes. A fixed ring of slots
// bounds the memory: a worker waits for its slot while the caller is behind.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ostream>
#include <thread>

#include "stats/journal_lines.h"
#include "text/line_ends.h"

namespace testoria {

namespace {

constexpr std::size_t defaultBlock = 1 << 20;

// A line of a block that was left out: after `rowsBefore` of its rows.
struct LeftOutLine {
    std::size_t rowsBefore = 0;
    long line = 0;  // among the lines that begin in the block, from 1
    std::string why;
};

// Slot i holds blocks i, i + slots, i + 2 slots, ... in turn: a worker may
// fill it with block k only when its turn is k, after the caller has taken
// the block before.
struct Slot {
    long long turn = 0;
    bool ready = false;
    std::vector<char> bytes;
    std::vector<JournalRow> rows;
    std::vector<LeftOutLine> leftOut;
    long lines = 0;  // that begin in the block
    long long length = 0;
    std::size_t handedOn = 0;  // rows the block's work has taken
    std::string failure;       // a read that failed
};

// Reads [offset, offset + n) of `fd` into `to`, however many reads it takes.
bool readAt(int fd, long long offset, std::size_t n, std::vector<char>& to, std::string& failure) {
    to.resize(n);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, to.data() + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failure = std::strerror(errno), false;
        if (got == 0) break;  // the file shrank meanwhile
        done += static_cast<std::size_t>(got);
    }
    to.resize(done);
    return true;
}

class BlockReader {
public:
    BlockReader(int fd, long long size, const JournalReadOptions& options, JournalBlockWork* work)
        : fd_(fd),
          work_(work),
          size_(size),
          options_(options),
          block_(options.blockBytes ? options.blockBytes : defaultBlock),
          blocks_(static_cast<long long>((size + static_cast<long long>(block_) - 1) /
                                         static_cast<long long>(block_))),
          slots_(journalBlockSlots(options.threads)) {
        for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].turn = static_cast<long long>(i);
    }

    template <typename OnSlot>
    void run(OnSlot&& onSlot) {
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < std::max(options_.threads, 1u); ++i)
            workers.emplace_back([this] { work(); });
        for (long long k = 0; k < blocks_; ++k) {
            Slot& slot = slots_[static_cast<std::size_t>(k) % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return slot.ready; });
            }
            onSlot(slot, static_cast<std::size_t>(k) % slots_.size());
            {
                std::lock_guard lock(mutex_);
                slot.turn = k + static_cast<long long>(slots_.size());
                slot.ready = false;
            }
            changed_.notify_all();
        }
        for (auto& w : workers) w.join();
    }

private:
    void work() {
        std::vector<std::string_view> scratch;
        std::string why;
        while (true) {
            const long long k = next_.fetch_add(1);
            if (k >= blocks_) return;
            Slot& slot = slots_[static_cast<std::size_t>(k) % slots_.size()];
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return slot.turn == k; });
            }
            fill(slot, k, scratch, why);
            if (work_ && slot.failure.empty()) {
                work_->rows(static_cast<std::size_t>(k) % slots_.size(), slot.rows);
                slot.handedOn = slot.rows.size();
            }
            {
                std::lock_guard lock(mutex_);
                slot.ready = true;
            }
            changed_.notify_all();
        }
    }

    // The lines that begin in block k: from the first after a line end (or
    // the file's start) up to the block's end, each read to its own end, the
    // lines split as every reader splits them (text/line_ends.h).
    void fill(Slot& slot, long long k, std::vector<std::string_view>& scratch, std::string& why) {
        slot.rows.clear();
        slot.handedOn = 0;
        slot.leftOut.clear();
        slot.lines = 0;
        slot.failure.clear();
        const long long begin = k * static_cast<long long>(block_);
        const long long end = std::min(size_, begin + static_cast<long long>(block_));
        slot.length = end - begin;
        const long long from = begin == 0 ? 0 : begin - 1;  // the byte before tells a line's start
        const long long to = std::min(size_, end + static_cast<long long>(longestJournalLine) + 2);
        if (!readAt(fd_, from, static_cast<std::size_t>(to - from), slot.bytes, slot.failure)) return;
        char* data = slot.bytes.data();
        const std::string_view bytes(data, slot.bytes.size());
        const bool more = from + static_cast<long long>(bytes.size()) < size_;  // the file goes on
        const auto blockEnd = static_cast<std::size_t>(end - from);
        std::size_t at = 0;
        if (begin > 0) {
            // The line the byte before the block belongs to is the earlier block's.
            const LineBreak first = findLineBreak(bytes, 0, more, false);
            if (first.kind != LineBreak::lineEnd) return;
            at = first.next;
        }
        while (at < blockEnd) {
            ++slot.lines;
            const LineBreak b = findLineBreak(bytes, at, more, false);
            if (b.kind == LineBreak::unfinished || (b.kind == LineBreak::dataEnd && more)) {
                // Longer than any row, and running past what was read.
                slot.leftOut.push_back({slot.rows.size(), slot.lines, tr(tooLongLine)});
                return;
            }
            JournalRow& row = slot.rows.emplace_back();
            switch (judgeJournalLine(data + at, data + b.end, options_.endRowsOnly, row, scratch, why)) {
                case LineOutcome::row:
                    break;
                case LineOutcome::skipped:
                    slot.rows.pop_back();
                    break;
                case LineOutcome::leftOut:
                    slot.rows.pop_back();
                    slot.leftOut.push_back({slot.rows.size(), slot.lines, why});
                    break;
            }
            if (b.kind != LineBreak::lineEnd) return;
            at = b.next;
        }
    }

    int fd_;
    JournalBlockWork* work_;
    long long size_;
    const JournalReadOptions& options_;
    std::size_t block_;
    long long blocks_;
    std::vector<Slot> slots_;
    std::atomic<long long> next_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace

std::size_t journalBlockSlots(unsigned threads) {
    return 2 * std::max(threads, 1u);
}

std::optional<JournalReading> readJournalInBlocks(int fd, long long size, const JournalReadOptions& options,
                                                  const std::string& name,
                                                  const std::function<void(const JournalRow&)>& onRow,
                                                  std::string* why, JournalBlockWork* work) {
    JournalReading reading;
    std::string failure;
    BlockReader reader(fd, size, options, work);
    reader.run([&](Slot& slot, std::size_t slotIndex) {
        if (!failure.empty()) return;
        if (!slot.failure.empty()) {
            failure = slot.failure;
            return;
        }
        std::size_t row = 0;
        auto handOn = [&](std::size_t upTo) {
            for (; row < upTo; ++row) {
                ++reading.rows;
                if (row >= slot.handedOn) onRow(slot.rows[row]);
            }
        };
        for (const LeftOutLine& l : slot.leftOut) {
            handOn(l.rowsBefore);
            ++reading.leftOut;
            if (options.errors)
                *options.errors << trf("{1}:{2}: {3}; line left out", name, reading.lines + l.line, l.why)
                                << "\n";
        }
        handOn(slot.rows.size());
        if (work) work->inOrder(slotIndex);
        reading.lines += slot.lines;
        reading.bytes += slot.length;
    });
    if (!failure.empty()) {
        if (why) *why = failure;
        return std::nullopt;
    }
    reading.endOffset = size;
    return reading;
}

}  // namespace testoria
