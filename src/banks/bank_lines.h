// The lines of a question bank fed in pieces of any size, split by the
// station's one line splitter (text/line_ends.h: CR LF, LF, a lone CR, the
// CR CR LF of a file converted twice), numbered from 1, with the UTF-8
// byte-order mark taken off the first. A line cut between two pieces is kept
// until its end comes, and each byte is looked at a bounded number of times.
#pragma once

#include <string>
#include <string_view>

#include "text/line_ends.h"

namespace testoria {

class BankLines {
public:
    template <typename Each>
    void feed(std::string_view bytes, Each&& each) {
        // Without a line end in it, a piece only lengthens the line.
        if (bytes.find_first_of("\r\n") == std::string_view::npos && !carryEndsInCr_) {
            carry_.append(bytes);
            return;
        }
        carry_.append(bytes);
        std::size_t at = 0;
        for (;;) {
            LineBreak b = findLineBreak(carry_, at, true, false);
            if (b.kind != LineBreak::lineEnd) break;
            hand(std::string_view(carry_).substr(at, b.end - at), each);
            at = b.next;
        }
        carry_.erase(0, at);
        carryEndsInCr_ = !carry_.empty() && carry_.back() == '\r';
    }

    // The file has ended: the last line, if it had no line end.
    template <typename Each>
    void finish(Each&& each) {
        std::string rest;
        rest.swap(carry_);
        carryEndsInCr_ = false;
        std::size_t at = 0;
        while (at < rest.size()) {
            LineBreak b = findLineBreak(rest, at, false, false);
            hand(std::string_view(rest).substr(at, b.end - at), each);
            if (b.kind != LineBreak::lineEnd) break;
            at = b.next;
        }
    }

private:
    template <typename Each>
    void hand(std::string_view line, Each&& each) {
        if (++number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        each(number_, line);
    }

    std::string carry_;
    bool carryEndsInCr_ = false;  // a CR at the end may be the start of CR LF
    long number_ = 0;
};

}  // namespace testoria
