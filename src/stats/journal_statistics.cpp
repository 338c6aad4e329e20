/*
 * Turns a journal into statistics for each topic, in up to two passes over the file. When figures
 * are asked for, a quick pass over the end rows counts each topic's ratings, so that the second
 * can place a test in the top, middle or bottom third as soon as it comes. In the second pass the
 * rows of each block are grouped into pieces of tests, joined in file order and handed to analysis
 * threads chosen by topic file. A topic's figures therefore belong to one thread, and the results
 * are gathered after the threads are joined.
 */
#include "stats/journal_statistics.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "messages/translate.h"
#include "stats/journal_lines.h"
#include "stats/test_grouping.h"
#include "stats/test_table_spill.h"
#include "text/numbers.h"

namespace testoria {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool topicMatches(std::string_view wanted, std::string_view file) {
    if (wanted.empty() || sameIgnoringCase(wanted, file)) return true;
    // The topic may be given without the file's extension: "optics" matches "OPTICS.TST", as only
    // the part before the last dot is compared.
    auto dot = file.rfind('.');
    return dot != std::string_view::npos && sameIgnoringCase(wanted, file.substr(0, dot));
}

bool selected(const StatsFilter& f, std::string_view file, std::string_view group, std::string_view time) {
    if (!topicMatches(f.topic, file)) return false;
    if (!f.group.empty() && group != f.group) return false;
    // Only as much of the time as the bound has is compared, so an until of YYYY-MM-DD takes in
    // that whole day and one of YYYY-MM the whole month. Text order is time order here, the
    // largest unit coming first.
    if (!f.since.empty() && time.substr(0, f.since.size()) < f.since) return false;
    if (!f.until.empty() && time.substr(0, f.until.size()) > f.until) return false;
    return true;
}

bool isRated(TestEnding e) {
    return e == TestEnding::finished || e == TestEnding::endedBySupervisor;
}

// The first rated test of each student on each topic, in journal order.
class FirstAttempts {
public:
    explicit FirstAttempts(bool active) : active_(active) {}
    // False for a rated end row of a student seen before on that topic.
    bool admits(const JournalRow& end) {
        // Asking also records the student, so a test must be put here once, and only after
        // selected() has passed it. A test that is not rated is admitted without being recorded,
        // which leaves the student's first rated one still to come.
        return !active_ || !isRated(end.ending) || seen_.insert(studentOnTopic(end)).second;
    }
    bool admits(const FinishedTest& t) {
        return !active_ || !isRated(t.ending) || seen_.insert(t.student).second;
    }

private:
    bool active_;
    std::unordered_set<std::string> seen_;
};

enum class Third { top, middle, bottom };

// The ratings of one topic's rated tests from the first pass, for the thirds.
struct TopicRanking {
    std::array<long, ratingValues> counts{};
    std::array<long, ratingValues> above{};  // rated tests with a higher rating
    std::array<long, ratingValues> seen{};   // tests of each rating placed so far in the second pass
    long total = 0;

    // Walks from the highest rating down. Two tests at 100, one at 50 and three at 0 give above 0,
    // 2 and 3 and a total of 6.
    void finish() {
        long higher = 0;
        for (int i = ratingValues - 1; i >= 0; --i) {
            above[i] = higher;
            higher += counts[i];
        }
        total = higher;
    }
    // Ranks the test from 0 at the best, equal ratings in the order they come, so it must be
    // called once for each test. In the example of finish() a third is 2: both 100s are top, the
    // 50 and the first 0, ranks 2 and 3, are middle, and the other two 0s are bottom.
    Third place(int rating) {
        int i = rating - lowestRating;
        long rank = above[i] + seen[i]++;
        long third = total / 3;
        // Fewer than three tests make no thirds, and a rank past the total means a test the first
        // pass did not count; both go to the middle.
        if (third == 0 || rank >= total) return Third::middle;
        if (rank < third) return Third::top;
        if (rank >= total - third) return Third::bottom;
        return Third::middle;
    }
};

class Analysis {
public:
    Analysis(const StatsFilter& filter, std::map<std::string, TopicRanking>& rankings, const TextStore& texts,
             const StatsReading& reading)
        : filter_(filter),
          rankings_(rankings),
          texts_(texts),
          testsToKeep_(reading.testsToKeep),
          table_(reading.table ? &reading.table->part() : nullptr),
          figures_(reading.figures),
          firstAttempts_(filter.firstAttemptOnly) {}

    // Sorts the test by how it ended: unended, interrupted and passed-over tests are only counted,
    // and rated ones go on to the figures. The filter, the rating check and the first-attempt
    // check have to pass the same tests as the first pass does; if they came to differ, the ranks
    // in place() would be wrong.
    void test(const FinishedTest& finished) {
        const HeldTest& t = finished.test;
        const FinishedTest* end = finished.ended ? &finished : nullptr;
        if (!selected(filter_, t.topicFile, t.group, t.time)) return;
        if (firstTime_.empty() || t.time < firstTime_) firstTime_ = t.time;
        if (t.time > lastTime_) lastTime_ = t.time;
        TopicStats& topic = topics_[t.topicFile];
        topic.file = t.topicFile;
        if (!t.topicTitle.empty()) topic.title = t.topicTitle;
        if (!end) {
            ++topic.unended;
            return;
        }
        if (!isRated(end->ending)) {
            ++topic.interrupted;
            return;
        }
        if (!firstAttempts_.admits(*end)) {
            ++topic.passedOver;
            return;
        }
        (end->ending == TestEnding::finished ? topic.finished : topic.endedEarly) += 1;
        ++topic.ratingCounts[end->rating - lowestRating];
        GroupStats& g = topic.groups[t.group];
        ++g.tests;
        g.ratingSum += end->rating;
        if (figures_) {
            // Each topic's ranking is this thread's alone.
            auto ranking = rankings_.find(t.topicFile);
            Third third = ranking == rankings_.end() ? Third::middle : ranking->second.place(end->rating);
            analyseQuestions(topic, t, third);
        }
        if (testsToKeep_) keep(topic, finished);
        if (table_) table_->add(topic.file, finished);
    }

    const std::string& firstTime() const { return firstTime_; }
    const std::string& lastTime() const { return lastTime_; }

    // Moves the topics out, so it can be called once, after the last test. The tallies kept by
    // wording digest are turned into texts here.
    std::vector<TopicStats> topics() {
        std::vector<TopicStats> all;
        for (auto& [file, topic] : topics_) {
            topic.weighQuestions();
            for (auto& [record, q] : topic.questions)
                for (auto& [digest, w] : q.wordingTally) q.wordings[texts_.wording(digest)] = w;
            all.push_back(std::move(topic));
        }
        return all;
    }

private:
    // The test with its scores, for the table of each test.
    void keep(TopicStats& topic, const FinishedTest& finished) const {
        const HeldTest& t = finished.test;
        TestScores& kept = topic.keptTests.emplace_back();
        kept.surname = finished.surname;
        kept.group = t.group;
        kept.faculty = finished.faculty;
        kept.time = t.time;
        kept.ending = finished.ending;
        kept.rating = finished.rating;
        kept.scores.reserve(t.questions.size());
        for (const HeldQuestion& q : t.questions) kept.scores.emplace_back(q.record, q.score);
        // The newest tests are kept: with testsToKeep_ at 2, five tests leave the fourth and fifth
        // here and testsNotKept at 3.
        if (topic.keptTests.size() > testsToKeep_) {
            topic.keptTests.pop_front();
            ++topic.testsNotKept;
        }
    }

    static void addPositions(TopicStats& topic, const HeldTest& t, double total) {
        if (t.questions.empty()) return;
        PositionSums& p = topic.byLength[static_cast<int>(t.questions.size())];
        p.sum.resize(t.questions.size());
        p.squares.resize(t.questions.size());
        ++p.tests;
        p.totalSum += total;
        p.totalSquares += total * total;
        for (std::size_t j = 0; j < t.questions.size(); ++j) {
            const double x = t.questions[j].score;
            p.sum[j] += x;
            p.squares[j] += x * x;
        }
    }

    // The mean score of one who marks, at random, as many answers as are
    // correct (c of n), each score as the station rates it: j of the marked
    // answers correct, with the chance C(c, j) C(n - c, c - j) / C(n, c),
    // gives n - 2c + 2j answers judged rightly. Nothing marked scores 0.
    // Unrounded, the mean is 100 (n - 2c)^2 / n^2.
    static double guessScore(const HeldQuestion& q) {
        const int n = q.answerCount, c = std::popcount(q.keyBits);
        if (n == 0 || c == 0) return 0.0;
        auto choose = [](int from, int k) {
            double ways = 1;
            // After step i ways is C(from - k + i, i), a whole number, so the division leaves no
            // fraction on the way.
            for (int i = 1; i <= k; ++i) ways = ways * (from - k + i) / i;
            return ways;
        };
        double mean = 0;
        // Only n - c answers are wrong, so at least 2c - n of the c marks must be correct. With n
        // = 3 and c = 2, j = 1 has the chance 2/3 and scores -33, j = 2 has 1/3 and scores 100,
        // and the mean is 11.33, where the unrounded formula gives 11.11.
        for (int j = std::max(0, 2 * c - n); j <= c; ++j) {
            const int rightly = n - 2 * c + 2 * j;
            const auto score = static_cast<float>(100.0 * (2 * rightly - n) / n);
            mean += choose(c, j) * choose(n - c, c - j) / choose(n, c) * roundHalfEven(score);
        }
        return mean;
    }

    void analyseAnswers(QuestionStats& s, const HeldQuestion& q, Third third) {
        s.answerCount = std::max(s.answerCount, q.answerCount);
        // The texts of the latest row that has them.
        if (q.textsDigest != 0 && q.textsDigest != s.textsDigest) {
            s.textsDigest = q.textsDigest;
            const auto& texts = texts_.answers(q.textsDigest);
            for (int i = 0; i < journalMostAnswers; ++i) s.answers[i].text = texts[i];
        }
        for (int i = 0; i < q.answerCount; ++i) {
            AnswerStats& a = s.answers[i];
            const bool marked = q.markBits >> i & 1u;
            // The latest key stands, while the counts run over all the keys the question has had;
            // keyChanged tells that there was more than one.
            a.correct = q.keyBits >> i & 1u;
            ++a.attempts;
            a.marked += marked;
            if (third == Third::top) {
                ++a.topAttempts;
                a.topMarked += marked;
            } else if (third == Third::bottom) {
                ++a.bottomAttempts;
                a.bottomMarked += marked;
            }
        }
    }

    void analyseQuestions(TopicStats& topic, const HeldTest& t, Third third) {
        double total = 0;
        for (const auto& q : t.questions) total += q.score;
        addPositions(topic, t, total);
        const auto k = static_cast<double>(t.questions.size());
        for (const auto& q : t.questions) {
            QuestionStats& s = topic.questions[q.record];
            s.record = q.record;
            if (s.wording.empty()) s.wording = texts_.wording(q.wordingDigest);
            std::string key;
            for (int i = 0; i < q.answerCount; ++i) key += (q.keyBits >> i & 1u) ? '$' : '?';
            if (!s.key.empty() && s.key != key) s.keyChanged = true;
            s.key = key;
            const double x = q.score;
            ++s.attempts;
            s.scoreSum += x;
            s.scoreSquares += x * x;
            s.st += total;
            s.stt += total * total;
            s.sxt += x * total;
            s.guessSum += guessScore(q);
            s.weightSum += 100.0 / k;
            auto tally = std::find_if(s.wordingTally.begin(), s.wordingTally.end(),
                                      [&](const auto& seen) { return seen.first == q.wordingDigest; });
            if (tally == s.wordingTally.end()) tally = s.wordingTally.insert(tally, {q.wordingDigest, {}});
            WordingStats& w = tally->second;
            ++w.attempts;
            w.scoreSum += x;
            w.scoreSquares += x * x;
            if (q.score == highestRating) ++s.fullScores;
            if (q.score <= 0) ++s.nonPositiveScores;
            if (k > 1) {
                // The rest is the mean score of the other questions: with 100, -100 and 50, the
                // question scored 100 has a rest of -25. A test of one question has no rest and
                // would divide by zero.
                const double rest = (total - x) / (k - 1);
                ++s.pairs;
                s.sx += x;
                s.sy += rest;
                s.sxx += x * x;
                s.syy += rest * rest;
                s.sxy += x * rest;
                s.scoreValues.add(fractionKey(q.score, 1));
                s.restValues.add(fractionKey(static_cast<long long>(total) - q.score,
                                             static_cast<long long>(t.questions.size()) - 1));
            }
            if (third == Third::top) {
                ++s.topAttempts;
                s.topSum += x;
            } else if (third == Third::bottom) {
                ++s.bottomAttempts;
                s.bottomSum += x;
            }
            analyseAnswers(s, q, third);
        }
    }

    std::string firstTime_, lastTime_;
    // The references must outlive the shards' threads; computeStatistics declares rankings and
    // texts before the analysis, so they are destroyed after it.
    const StatsFilter& filter_;
    std::map<std::string, TopicRanking>& rankings_;
    const TextStore& texts_;
    std::size_t testsToKeep_;
    TestTableSpill::Part* table_;
    bool figures_;
    FirstAttempts firstAttempts_;
    std::map<std::string, TopicStats> topics_;
};

// The analysis on threads of its own, a topic always on the same one, so
// each topic's tests are analysed in journal order and no two threads share
// a topic's figures. The reading thread hands tests on in batches.
class ShardedAnalysis {
public:
    ShardedAnalysis(const StatsFilter& filter, std::map<std::string, TopicRanking>& rankings,
                    const TextStore& texts, const StatsReading& reading, unsigned shards) {
        for (unsigned i = 0; i < shards; ++i)
            shards_.push_back(std::make_unique<Shard>(filter, rankings, texts, reading));
        // Started once all the shards stand. Each thread holds a plain pointer to its shard, which
        // the unique_ptr keeps in place.
        for (auto& shard : shards_) shard->thread = std::thread([s = shard.get()] { s->run(); });
    }
    // Also joins the threads when computeStatistics leaves early after a failed read; destroying a
    // std::thread that is still joinable would end the program.
    ~ShardedAnalysis() { close(); }

    void add(FinishedTest&& test) {
        Shard& shard = *shards_[std::hash<std::string>{}(test.test.topicFile) % shards_.size()];
        shard.batch.push_back(std::move(test));
        if (shard.batch.size() >= batchSize) shard.send();
    }

    // Waits for every test to be analysed: the topics by file name, the
    // first and the last test's time.
    JournalStatistics finish() {
        // The threads are joined first, so the analyses can be read here without a lock.
        close();
        JournalStatistics stats;
        for (auto& shard : shards_) {
            for (TopicStats& t : shard->analysis.topics()) stats.topics.push_back(std::move(t));
            const std::string &first = shard->analysis.firstTime(), &last = shard->analysis.lastTime();
            // A shard that was given no selected test has empty times, which must not win as the
            // earliest.
            if (!first.empty() && (stats.firstTime.empty() || first < stats.firstTime))
                stats.firstTime = first;
            if (last > stats.lastTime) stats.lastTime = last;
        }
        std::sort(stats.topics.begin(), stats.topics.end(),
                  [](const TopicStats& a, const TopicStats& b) { return a.file < b.file; });
        return stats;
    }

private:
    static constexpr std::size_t batchSize = 64;
    // The batches a shard may have waiting: past them the reading waits for
    // the shard, so a topic slower to analyse than the journal is to read
    // holds back the reading rather than filling the memory.
    static constexpr std::size_t batchesWaiting = 16;

    struct Shard {
        Shard(const StatsFilter& filter, std::map<std::string, TopicRanking>& rankings,
              const TextStore& texts, const StatsReading& reading)
            : analysis(filter, rankings, texts, reading) {}
        Analysis analysis;
        std::thread thread;
        std::vector<FinishedTest> batch;  // the reading thread's, not yet sent
        std::mutex mutex;
        std::condition_variable changed, taken;
        std::deque<std::vector<FinishedTest>> sent;
        bool closing = false;

        void send() {
            {
                std::unique_lock lock(mutex);
                // At most 16 batches of 64, 1024 tests, wait in the queue; then the reading thread
                // sleeps here until run() takes one.
                taken.wait(lock, [&] { return sent.size() < batchesWaiting; });
                sent.push_back(std::move(batch));
            }
            batch.clear();
            changed.notify_one();
        }
        void run() {
            while (true) {
                std::vector<FinishedTest> tests;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return closing || !sent.empty(); });
                    // Closing does not end the thread while batches wait: it leaves only when the
                    // queue is empty, so nothing sent is dropped.
                    if (sent.empty()) return;
                    tests = std::move(sent.front());
                    sent.pop_front();
                }
                taken.notify_one();
                for (const FinishedTest& t : tests) analysis.test(t);
            }
        }
    };

    void close() {
        for (auto& shard : shards_) {
            // After finish() the destructor closes the shards a second time; a thread already
            // joined is passed over.
            if (!shard->thread.joinable()) continue;
            if (!shard->batch.empty()) shard->send();
            {
                std::lock_guard lock(shard->mutex);
                // Set under the mutex, so a thread that has just looked at the condition cannot go
                // to sleep and miss it.
                shard->closing = true;
            }
            shard->changed.notify_one();
            shard->thread.join();
        }
    }

    std::vector<std::unique_ptr<Shard>> shards_;
};

// The rows of each block grouped into pieces of tests where the block was
// read, the pieces joined into tests in file order.
class GroupingWork : public JournalBlockWork {
public:
    GroupingWork(std::size_t slots, TextStore& texts, BlockTests::EndRowParts parts, TestJoiner& joiner)
        : blocks_(slots), texts_(texts), parts_(parts), joiner_(joiner) {}
    // Each slot has its own BlockTests, so blocks in different slots do not touch each other's
    // pieces; joining them is left to inOrder(), as a test may run across blocks.
    void rows(std::size_t slot, const std::vector<JournalRow>& rows) override {
        blocks_[slot].group(rows, texts_, parts_);
    }
    void inOrder(std::size_t slot) override { joiner_.block(blocks_[slot]); }

private:
    std::vector<BlockTests> blocks_;
    TextStore& texts_;
    BlockTests::EndRowParts parts_;
    TestJoiner& joiner_;
};

// The threads that split and judge the journal's lines: the machine's
// cores, up to eight (past that the file's reading is the bound).
unsigned readingThreads() {
    // hardware_concurrency() may give 0 when it cannot tell; the clamp makes that 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace

std::optional<JournalStatistics> computeStatistics(const std::filesystem::path& path,
                                                   const StatsFilter& filter, std::ostream* err,
                                                   std::string* why, const StatsReading& reading) {
    const unsigned threads = reading.threads ? reading.threads : readingThreads();
    // First pass, for the figures: the rated tests' ratings of each topic.
    std::map<std::string, TopicRanking> rankings;
    long long bytes = -1;
    if (reading.figures) {
        // No error stream is given, so a malformed line is named by the second pass alone.
        JournalReadOptions quick;
        quick.endRowsOnly = true;
        quick.threads = threads;
        quick.blockBytes = reading.blockBytes;
        FirstAttempts firstAttempts(filter.firstAttemptOnly);
        auto read = readJournal(
            path, quick,
            [&](const JournalRow& r) {
                if (!isRated(r.ending) ||
                    !selected(filter, r[topicFileColumn], r[groupColumn], r[timeColumn]) ||
                    !firstAttempts.admits(r))
                    return;
                ++rankings[std::string(r[topicFileColumn])].counts[r.rating - lowestRating];
            },
            why);
        if (!read) return std::nullopt;
        bytes = read->bytes;
    }
    // place() needs above and total, so this has to be done before any test is analysed.
    for (auto& [file, ranking] : rankings) ranking.finish();

    // Second pass: every row, each test analysed when its end row comes.
    TextStore texts;
    // A quarter of the cores, from 1 to 4: 8 cores give 2, 32 give 4.
    ShardedAnalysis analysis(filter, rankings, texts, reading,
                             std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u));
    TestJoiner tests([&](FinishedTest&& t) { analysis.add(std::move(t)); });
    JournalReadOptions all;
    all.errors = err;
    all.displayName = path.filename().string();
    all.byteLimit = bytes;  // the rows a station appends meanwhile wait for the next run
    all.threads = threads;
    all.blockBytes = reading.blockBytes;
    // The student and the names are asked for only when the filter, the kept tests or the table
    // need them.
    GroupingWork grouping(
        journalBlockSlots(all.threads), texts,
        {.student = filter.firstAttemptOnly, .names = reading.testsToKeep > 0 || reading.table}, tests);
    auto read = readJournalBlocks(path, all, grouping, why);
    if (!read) return std::nullopt;
    // The joiner hands on what it still holds before the shards are closed; a test added after
    // analysis.finish() would not be analysed.
    tests.finish();
    JournalStatistics stats = analysis.finish();
    stats.reading = *read;
    return stats;
}

}  // namespace testoria
