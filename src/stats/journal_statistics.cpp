#include "stats/journal_statistics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "messages/translate.h"

namespace testoria {

namespace {

constexpr double scoreRange = highestRating - lowestRating;

std::optional<double> percent(long part, long whole) {
    if (whole == 0) return std::nullopt;
    return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool topicMatches(std::string_view wanted, std::string_view file) {
    if (wanted.empty() || sameIgnoringCase(wanted, file)) return true;
    auto dot = file.rfind('.');
    return dot != std::string_view::npos && sameIgnoringCase(wanted, file.substr(0, dot));
}

bool selected(const StatsFilter& f, std::string_view file, std::string_view group, std::string_view time) {
    if (!topicMatches(f.topic, file)) return false;
    if (!f.group.empty() && group != f.group) return false;
    if (!f.since.empty() && time.substr(0, f.since.size()) < f.since) return false;
    if (!f.until.empty() && time.substr(0, f.until.size()) > f.until) return false;
    return true;
}

bool isRated(TestEnding e) {
    return e == TestEnding::finished || e == TestEnding::endedBySupervisor;
}

// One question row held until its test ends.
struct HeldQuestion {
    int record = 0, score = 0, answerCount = 0;
    unsigned keyBits = 0, markBits = 0;
    std::string wording;
};

struct HeldTest {
    std::string topicFile, topicTitle, group, time;  // of the last row
    std::vector<HeldQuestion> questions;
};

enum class Third { top, middle, bottom };

// The ratings of one topic's rated tests from the first pass, for the thirds.
struct TopicRanking {
    std::array<long, ratingValues> counts{};
    std::array<long, ratingValues> above{};  // rated tests with a higher rating
    std::array<long, ratingValues> seen{};   // tests of each rating placed so far in the second pass
    long total = 0;

    void finish() {
        long higher = 0;
        for (int i = ratingValues - 1; i >= 0; --i) {
            above[i] = higher;
            higher += counts[i];
        }
        total = higher;
    }
    Third place(int rating) {
        int i = rating - lowestRating;
        long rank = above[i] + seen[i]++;
        long third = total / 3;
        if (third == 0 || rank >= total) return Third::middle;
        if (rank < third) return Third::top;
        if (rank >= total - third) return Third::bottom;
        return Third::middle;
    }
};

// Groups a journal's rows into tests and hands each finished test on.
class TestAssembler {
public:
    template <typename OnTest>
    void row(const JournalRow& r, OnTest&& onTest) {
        HeldTest* test = find(r[testColumn]);
        if (r.isEnd) {
            HeldTest empty;
            HeldTest& t = test ? *test : empty;
            t.topicFile = r[topicFileColumn];
            t.topicTitle = r[topicTitleColumn];
            t.group = r[groupColumn];
            t.time = r[timeColumn];
            onTest(t, &r);
            if (test) {
                open_.erase(std::string(r[testColumn]));
                last_ = nullptr;
            }
            return;
        }
        if (!test) test = &add(r[testColumn]);
        if (test->questions.empty() || test->topicFile != r[topicFileColumn]) {
            test->topicFile = r[topicFileColumn];
            test->topicTitle = r[topicTitleColumn];
            test->group = r[groupColumn];
        }
        test->time = r[timeColumn];
        HeldQuestion q;
        q.record = r.record;
        q.score = r.score;
        q.answerCount = r.answerCount;
        q.keyBits = r.keyBits;
        q.markBits = r.markBits;
        q.wording = r[wordingColumn];
        test->questions.push_back(std::move(q));
    }
    // The tests that never got an end row, in no particular order.
    template <typename OnTest>
    void finish(OnTest&& onTest) {
        for (auto& [id, test] : open_) onTest(test, nullptr);
        open_.clear();
        last_ = nullptr;
    }

private:
    HeldTest* find(std::string_view id) {
        if (last_ && lastId_ == id) return last_;
        auto it = open_.find(std::string(id));
        if (it == open_.end()) return nullptr;
        lastId_ = id;
        return last_ = &it->second;
    }
    HeldTest& add(std::string_view id) {
        lastId_ = id;
        return *(last_ = &open_[lastId_]);
    }
    std::unordered_map<std::string, HeldTest> open_;
    std::string lastId_;
    HeldTest* last_ = nullptr;
};

class Analysis {
public:
    Analysis(const StatsFilter& filter, std::map<std::string, TopicRanking>& rankings)
        : filter_(filter), rankings_(rankings) {}

    void test(const HeldTest& t, const JournalRow* end) {
        if (!selected(filter_, t.topicFile, t.group, t.time)) return;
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
        (end->ending == TestEnding::finished ? topic.finished : topic.endedEarly) += 1;
        ++topic.ratingCounts[end->rating - lowestRating];
        GroupStats& g = topic.groups[t.group];
        ++g.tests;
        g.ratingSum += end->rating;
        Third third = rankings_[t.topicFile].place(end->rating);
        analyseQuestions(topic, t, third);
    }

    std::vector<TopicStats> topics() {
        std::vector<TopicStats> all;
        for (auto& [file, topic] : topics_) all.push_back(std::move(topic));
        return all;
    }

private:
    void analyseQuestions(TopicStats& topic, const HeldTest& t, Third third) {
        double total = 0;
        for (const auto& q : t.questions) total += q.score;
        const auto k = static_cast<double>(t.questions.size());
        for (const auto& q : t.questions) {
            QuestionStats& s = topic.questions[q.record];
            s.record = q.record;
            if (s.wording.empty()) s.wording = q.wording;
            std::string key;
            for (int i = 0; i < q.answerCount; ++i) key += (q.keyBits >> i & 1u) ? '$' : '?';
            if (!s.key.empty() && s.key != key) s.keyChanged = true;
            s.key = key;
            const double x = q.score;
            ++s.attempts;
            s.scoreSum += x;
            s.scoreSquares += x * x;
            if (q.score == highestRating) ++s.fullScores;
            if (q.score <= 0) ++s.nonPositiveScores;
            if (k > 1) {
                const double rest = (total - x) / (k - 1);
                ++s.pairs;
                s.sx += x;
                s.sy += rest;
                s.sxx += x * x;
                s.syy += rest * rest;
                s.sxy += x * rest;
            }
            if (third == Third::top) {
                ++s.topAttempts;
                s.topSum += x;
            } else if (third == Third::bottom) {
                ++s.bottomAttempts;
                s.bottomSum += x;
            }
            s.answerCount = std::max(s.answerCount, q.answerCount);
            for (int i = 0; i < q.answerCount; ++i) {
                AnswerStats& a = s.answers[i];
                const bool marked = q.markBits >> i & 1u;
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
    }

    const StatsFilter& filter_;
    std::map<std::string, TopicRanking>& rankings_;
    std::map<std::string, TopicStats> topics_;
};

}  // namespace

std::string flagText(const Flag& flag) {
    switch (flag.kind) {
        case FlagKind::possibleWrongKey:
            return trf("possible wrong key (answer {1})", flag.answer);
        case FlagKind::negativeDiscrimination:
            return tr("negative discrimination");
        case FlagKind::neverMarked:
            return trf("answer {1} never marked", flag.answer);
        case FlagKind::everyoneRight:
            return tr("everyone right");
        case FlagKind::everyoneWrong:
            return tr("everyone wrong");
        case FlagKind::keyChanged:
            return tr("key changed in the journal");
    }
    return {};
}

std::optional<double> AnswerStats::markedPercent() const {
    return percent(marked, attempts);
}
std::optional<double> AnswerStats::topPercent() const {
    return percent(topMarked, topAttempts);
}
std::optional<double> AnswerStats::bottomPercent() const {
    return percent(bottomMarked, bottomAttempts);
}

std::optional<double> QuestionStats::facility() const {
    if (attempts == 0) return std::nullopt;
    return 100.0 * (meanScore() - lowestRating) / scoreRange;
}

std::optional<double> QuestionStats::discrimination() const {
    if (pairs < 2) return std::nullopt;
    const double n = static_cast<double>(pairs);
    const double vx = n * sxx - sx * sx, vy = n * syy - sy * sy;
    // What is left of a spread this small against the sums is rounding.
    constexpr double noSpread = 1e-9;
    if (vx <= noSpread * n * sxx || vy <= noSpread * n * syy) return std::nullopt;
    return std::clamp(100.0 * (n * sxy - sx * sy) / std::sqrt(vx * vy), -100.0, 100.0);
}

std::optional<double> QuestionStats::upperLower() const {
    if (topAttempts == 0 || bottomAttempts == 0) return std::nullopt;
    return 100.0 * (topSum / topAttempts - bottomSum / bottomAttempts) / scoreRange;
}

std::vector<Flag> QuestionStats::flags() const {
    std::vector<Flag> flags;
    for (int i = 0; i < answerCount; ++i) {
        const AnswerStats& a = answers[i];
        auto top = a.topPercent(), bottom = a.bottomPercent();
        // A wrong answer the strong mark more than the weak, or a correct one
        // the weak mark more than the strong.
        if (top && bottom && (a.correct ? *bottom > *top : *top > *bottom))
            flags.push_back({FlagKind::possibleWrongKey, i + 1});
    }
    if (auto d = discrimination(); d && *d < 0) flags.push_back({FlagKind::negativeDiscrimination});
    for (int i = 0; i < answerCount; ++i)
        if (answers[i].attempts > 0 && answers[i].marked == 0)
            flags.push_back({FlagKind::neverMarked, i + 1});
    if (attempts > 0 && fullScores == attempts) flags.push_back({FlagKind::everyoneRight});
    if (attempts > 0 && nonPositiveScores == attempts) flags.push_back({FlagKind::everyoneWrong});
    if (keyChanged) flags.push_back({FlagKind::keyChanged});
    return flags;
}

std::optional<double> TopicStats::mean() const {
    long n = rated();
    if (n == 0) return std::nullopt;
    double sum = 0;
    for (int i = 0; i < ratingValues; ++i) sum += static_cast<double>(ratingCounts[i]) * (i + lowestRating);
    return sum / static_cast<double>(n);
}

std::optional<double> TopicStats::median() const {
    long n = rated();
    if (n == 0) return std::nullopt;
    // The ratings at places (n - 1) / 2 and n / 2, counted from the lowest.
    auto at = [&](long place) {
        long seen = 0;
        for (int i = 0; i < ratingValues; ++i) {
            seen += ratingCounts[i];
            if (seen > place) return i + lowestRating;
        }
        return highestRating;
    };
    return (at((n - 1) / 2) + at(n / 2)) / 2.0;
}

std::optional<double> TopicStats::standardDeviation() const {
    long n = rated();
    if (n < 2) return std::nullopt;
    double m = *mean(), squares = 0;
    for (int i = 0; i < ratingValues; ++i) {
        double d = i + lowestRating - m;
        squares += static_cast<double>(ratingCounts[i]) * d * d;
    }
    return std::sqrt(squares / static_cast<double>(n - 1));
}

std::array<long, TopicStats::histogramBins> TopicStats::histogram() const {
    std::array<long, histogramBins> bins{};
    for (int i = 0; i < ratingValues; ++i) bins[std::min(i / 20, histogramBins - 1)] += ratingCounts[i];
    return bins;
}

std::string TopicStats::binLabel(int bin) {
    int from = binFrom(bin);
    int to = bin == histogramBins - 1 ? highestRating : from + 19;
    return std::to_string(from) + ".." + std::to_string(to);
}

std::optional<JournalStatistics> computeStatistics(const std::filesystem::path& path,
                                                   const StatsFilter& filter, std::ostream* err,
                                                   std::string* why) {
    // First pass: the rated tests' ratings of each topic.
    std::map<std::string, TopicRanking> rankings;
    long long bytes = 0;
    {
        JournalReadOptions quick;
        quick.endRowsOnly = true;
        auto read = readJournal(
            path, quick,
            [&](const JournalRow& r) {
                if (!isRated(r.ending) ||
                    !selected(filter, r[topicFileColumn], r[groupColumn], r[timeColumn]))
                    return;
                ++rankings[std::string(r[topicFileColumn])].counts[r.rating - lowestRating];
            },
            why);
        if (!read) return std::nullopt;
        bytes = read->bytes;
    }
    for (auto& [file, ranking] : rankings) ranking.finish();

    // Second pass: every row, each test analysed when its end row comes.
    Analysis analysis(filter, rankings);
    TestAssembler tests;
    auto onTest = [&](const HeldTest& t, const JournalRow* end) { analysis.test(t, end); };
    JournalReadOptions all;
    all.errors = err;
    all.displayName = path.filename().string();
    all.byteLimit = bytes;  // the rows a station appends meanwhile wait for the next run
    auto read = readJournal(
        path, all, [&](const JournalRow& r) { tests.row(r, onTest); }, why);
    if (!read) return std::nullopt;
    tests.finish(onTest);
    return JournalStatistics{analysis.topics(), *read};
}

}  // namespace testoria
