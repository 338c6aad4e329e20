/*
 * Turns journal rows into whole tests in two stages. BlockTests::group sorts one block's rows into
 * pieces and logs where each piece begins or ends; TestJoiner::block replays that log against the
 * tests still held from earlier blocks and passes each completed or cut-off test to the callback.
 * Blocks must reach the joiner in file order, and each before its BlockTests groups another or its
 * rows go away, as the pieces are views into those rows. finish comes after the last block and
 * hands on what is still held.
 */
#include "stats/test_grouping.h"

#include <algorithm>
#include <cctype>

namespace testoria {

std::string_view processOf(std::string_view id) {
    // Takes the last dash-separated part off the id if it has the given length (0 for any) and
    // valid characters. The id is shortened only on success.
    auto cut = [&](std::size_t length, auto&& valid) {
        auto dash = id.rfind('-');
        if (dash == std::string_view::npos) return false;
        auto part = id.substr(dash + 1);
        if ((length && part.size() != length) || part.empty() ||
            !std::all_of(part.begin(), part.end(), valid))
            return false;
        id = id.substr(0, dash);
        return true;
    };
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    auto stamp = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == 'T'; };
    // Checked from the end backwards, because the host name may itself contain dashes:
    // "lab-pc-412-20261224T101542-7-0123456789abcdef" loses its random part, count and start time,
    // and leaves "lab-pc-412".
    if (!cut(16, hex) || !cut(0, digit) || !cut(15, stamp)) return {};
    auto dash = id.rfind('-');
    // What is left must still have something on both sides of its last dash, a host and a pid.
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == id.size()) return {};
    return id;
}

std::uint32_t BlockTests::newPiece(std::string_view id) {
    TestPiece& piece = pieces.emplace_back();
    piece.id = id;
    piece.processLength = processOf(id).size();
    // An index, not a reference, is what callers keep: the vector may move its pieces as it grows.
    return static_cast<std::uint32_t>(pieces.size() - 1);
}

void BlockTests::group(const std::vector<JournalRow>& rows, TextStore& texts, EndRowParts parts) {
    // The maps and lastId_ hold views into the block before, so they must be emptied before any
    // row of this one is looked up.
    pieces.clear();
    events.clear();
    open_.clear();
    byProcess_.clear();
    lastId_ = {};
    for (const JournalRow& r : rows)
        if (r.isEnd)
            endRow(r, parts);
        else
            questionRow(r, texts);
}

void BlockTests::endRow(const JournalRow& r, EndRowParts parts) {
    const std::string_view id = r[testColumn];
    std::uint32_t p;
    if (auto it = open_.find(id); it != open_.end()) {
        p = it->second;
        open_.erase(it);
    } else {
        // The test's question rows, if any, were in earlier blocks. The piece holds the end row
        // only, and the joiner finds the rest.
        p = newPiece(id);
    }
    // Otherwise a later row with the same id would take the short way in questionRow and join a
    // piece that has ended.
    if (lastId_ == id) lastId_ = {};
    TestPiece& piece = pieces[p];
    piece.open = false;
    piece.ended = true;
    piece.endLabels.topicFile = r[topicFileColumn];
    piece.endLabels.topicTitle = r[topicTitleColumn];
    piece.endLabels.group = r[groupColumn];
    piece.endLabels.time = r[timeColumn];
    piece.ending = r.ending;
    piece.rating = r.rating;
    if (parts.student) piece.student = studentOnTopic(r);
    if (parts.names) {
        piece.surname = r[surnameColumn];
        piece.faculty = r[facultyColumn];
    }
    events.push_back({p, true});
}

std::uint32_t BlockTests::beginPiece(const JournalRow& r) {
    const std::string_view id = r[testColumn];
    const std::uint32_t p = newPiece(id);
    // Another test of the same process beginning here would cut the
    // process's open piece off: it ends here.
    if (const std::size_t length = pieces[p].processLength) {
        auto [held, isNew] = byProcess_.try_emplace(id.substr(0, length), p);
        if (!isNew) {
            // The process's latest piece may have ended already, and then it is no longer in
            // open_. For rows of tests A, B, A of one process this gives three pieces, the second
            // A being a new one.
            if (TestPiece& earlier = pieces[held->second]; earlier.open) {
                open_.erase(earlier.id);
                earlier.open = false;
            }
            held->second = p;
        }
    }
    open_.emplace(id, p);
    TestPiece& piece = pieces[p];
    // The time is left empty here, as questionRow sets it for each row, so it ends as that of the
    // last one.
    piece.labels = {r[topicFileColumn], r[topicTitleColumn], r[groupColumn], {}};
    piece.questions.reserve(16);
    events.push_back({p, false});
    return p;
}

void BlockTests::questionRow(const JournalRow& r, TextStore& texts) {
    const std::string_view id = r[testColumn];
    std::uint32_t p;
    // The check for an empty lastId_ matters: a row with an empty id would otherwise match the
    // reset value and be put into whatever piece last_ still names.
    if (!lastId_.empty() && lastId_ == id) {
        p = last_;
    } else if (auto it = open_.find(id); it != open_.end()) {
        p = it->second;
    } else {
        p = beginPiece(r);
    }
    lastId_ = id;
    last_ = p;
    TestPiece& piece = pieces[p];
    if (piece.labels.topicFile != r[topicFileColumn]) {
        piece.labels.topicFile = r[topicFileColumn];
        piece.labels.topicTitle = r[topicTitleColumn];
        piece.labels.group = r[groupColumn];
        piece.relabelled = true;
    }
    piece.labels.time = r[timeColumn];
    HeldQuestion& q = piece.questions.emplace_back();
    q.record = r.record;
    q.score = r.score;
    q.answerCount = r.answerCount;
    q.keyBits = r.keyBits;
    q.markBits = r.markBits;
    q.wordingDigest = r.wordingDigest;
    q.textsDigest = r.textsDigest;
    texts.keep(r, known_);
}

void TestJoiner::block(BlockTests& block) {
    for (const PieceEvent& e : block.events) {
        TestPiece& piece = block.pieces[e.piece];
        if (e.isEnd)
            end(piece);
        else
            begin(piece);
    }
}

void TestJoiner::begin(TestPiece& piece) {
    const TestPiece::Labels& labels = piece.labels;
    if (auto it = open_.find(piece.id); it != open_.end()) {
        HeldTest& test = it->second.test;
        // Comparing the topic files isn't enough: a piece that went from topic X to Y and back to
        // X equals a held X, yet its title and group are those read at the last change.
        if (piece.relabelled || labels.topicFile != test.topicFile) {
            test.topicFile = labels.topicFile;
            test.topicTitle = labels.topicTitle;
            test.group = labels.group;
        }
        test.time = labels.time;
        test.questions.insert(test.questions.end(), piece.questions.begin(), piece.questions.end());
        return;
    }
    // A new test: the one its process held before will never end.
    if (piece.processLength) {
        const std::string_view process = piece.id.substr(0, piece.processLength);
        auto held = byProcess_.find(process);
        if (held == byProcess_.end()) {
            byProcess_.try_emplace(std::string(process), piece.id);
        } else {
            // The process's earlier test may have had its end row since, so it is handed on only
            // if it is still held.
            if (auto earlier = open_.find(held->second); earlier != open_.end()) {
                handOn(std::move(earlier->second.test));
                open_.erase(earlier);
            }
            held->second = piece.id;
        }
    }
    // Whole tests use up a number too. The gaps do no harm, since finish only compares the
    // numbers.
    ++sequence_;
    // A piece that ends its test in the block is handed on from there:
    // nothing else can come to its test in between.
    if (piece.ended) {
        // The questions stay in the piece until its end event, which comes later in the same
        // block.
        piece.whole = true;
        return;
    }
    // The key is copied into a string, because the piece's id points into rows that won't outlive
    // the block.
    OpenTest& test = open_[std::string(piece.id)];
    test.sequence = sequence_;
    test.test.topicFile = labels.topicFile;
    test.test.topicTitle = labels.topicTitle;
    test.test.group = labels.group;
    test.test.time = labels.time;
    test.test.questions = std::move(piece.questions);
}

void TestJoiner::end(TestPiece& piece) {
    // Without a whole piece or a held test the questions stay empty: an end row alone still makes
    // a test.
    FinishedTest finished;
    if (piece.whole) {
        finished.test.questions = std::move(piece.questions);
    } else if (auto it = open_.find(piece.id); it != open_.end()) {
        finished.test = std::move(it->second.test);
        open_.erase(it);
    }
    // Only the labels are replaced, by those of the end row; the questions gathered before are
    // kept.
    static_cast<TestLabels&>(finished.test) = std::move(piece.endLabels);
    finished.ended = true;
    finished.ending = piece.ending;
    finished.rating = piece.rating;
    finished.student = std::move(piece.student);
    finished.surname = std::move(piece.surname);
    finished.faculty = std::move(piece.faculty);
    onTest_(std::move(finished));
}

void TestJoiner::handOn(HeldTest&& test) {
    // The ending, the rating and the student are left at their defaults, as there is no end row to
    // take them from.
    FinishedTest unended;
    unended.test = std::move(test);
    onTest_(std::move(unended));
}

void TestJoiner::finish() {
    std::vector<OpenTest*> left;
    left.reserve(open_.size());
    for (auto& [id, test] : open_) left.push_back(&test);
    // An unordered map has no order of its own, so the tests are sorted by the sequence given when
    // they began. Pointers are sorted to avoid moving the tests, and the map must not be cleared
    // until they have been handed on.
    std::sort(left.begin(), left.end(),
              [](const OpenTest* a, const OpenTest* b) { return a->sequence < b->sequence; });
    for (OpenTest* t : left) handOn(std::move(t->test));
    open_.clear();
}

}  // namespace testoria
