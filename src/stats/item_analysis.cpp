// The figures of the statistics, each from the sums the reading gathered;
// the README gives their formulas. Every figure is empty where its data
// cannot give it (too few attempts, no spread).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "messages/translate.h"
#include "stats/journal_statistics.h"

namespace testoria {

namespace {

// The width that the percentages of scores are measured against: 200 for scores from -100 to 100.
constexpr double scoreRange = highestRating - lowestRating;
// What is left of a spread this small against the sums is rounding.
constexpr double noSpread = 1e-9;

std::optional<double> percent(long part, long whole) {
    if (whole == 0) return std::nullopt;
    return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// Maps the mean score onto 0 to 100, the lowest score giving 0. On a range of -100 to 100, four
// attempts with a sum of 200 have a mean of 50 and give 75.
std::optional<double> shareOfRange(long n, double sum) {
    if (n == 0) return std::nullopt;
    return 100.0 * (sum / static_cast<double>(n) - lowestRating) / scoreRange;
}

// The sample variance (n - 1) from the sum and the sum of squares.
std::optional<double> variance(long count, double sum, double squares) {
    // The divisor n - 1 would be 0 for a single value.
    if (count < 2) return std::nullopt;
    const double n = static_cast<double>(count);
    // The squared deviations from the mean without a second pass: for 2 and 4 this is 20 - 36 / 2
    // = 2.
    const double spread = squares - sum * sum / n;
    // Equal values can leave a tiny remainder, even a negative one, which callers could not take a
    // root of; it counts as exactly 0.
    if (spread <= noSpread * squares) return 0.0;
    return spread / (n - 1);
}

// Only the width of the range matters here, not its lowest score, as a shift does not change a
// spread.
std::optional<double> spreadOfRange(long count, double sum, double squares) {
    auto v = variance(count, sum, squares);
    if (!v) return std::nullopt;
    return 100.0 * std::sqrt(*v) / scoreRange;
}

// Yields each distinct value with its count, sorted here because `sortedProducts` depends on the
// order.
std::vector<std::pair<double, long>> ascending(const ValueCounts& counts) {
    std::vector<std::pair<double, long>> values;
    values.reserve(counts.size());
    counts.forEach([&](std::int64_t key, long count) { values.emplace_back(fractionValue(key), count); });
    std::sort(values.begin(), values.end());
    return values;
}

// The sum of the products of two lists of values, each sorted in ascending
// order, paired place by place: the largest sum of products any pairing of
// them can give.
double sortedProducts(const ValueCounts& counts, const ValueCounts& otherCounts) {
    // Runs of equal values are paired in blocks instead of one by one. With 1 twice and 3 once
    // against 2 once and 5 twice, the steps add 1*2, 1*5 and 3*5, in all 22.
    const std::vector<std::pair<double, long>> a = ascending(counts), b = ascending(otherCounts);
    double total = 0;
    auto i = a.begin(), j = b.begin();
    long leftA = i != a.end() ? i->second : 0, leftB = j != b.end() ? j->second : 0;
    while (i != a.end() && j != b.end()) {
        const long n = std::min(leftA, leftB);
        total += static_cast<double>(n) * i->first * j->first;
        leftA -= n;
        leftB -= n;
        // A side moves on only when its run is used up; both may do so in the same step.
        if (leftA == 0 && ++i != a.end()) leftA = i->second;
        if (leftB == 0 && ++j != b.end()) leftB = j->second;
    }
    return total;
}

}  // namespace

// The switch has no default, so a compiler can warn of a kind added without a text. Answers are
// numbered from 1 here, as `flags` sets them.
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
// The top and bottom shares each have their own count of attempts, so either can be empty while
// `markedPercent` has a value.
std::optional<double> AnswerStats::topPercent() const {
    return percent(topMarked, topAttempts);
}
std::optional<double> AnswerStats::bottomPercent() const {
    return percent(bottomMarked, bottomAttempts);
}

std::optional<double> WordingStats::facility() const {
    return shareOfRange(attempts, scoreSum);
}

std::optional<double> WordingStats::standardDeviation() const {
    return spreadOfRange(attempts, scoreSum, scoreSquares);
}

std::optional<double> QuestionStats::facility() const {
    return shareOfRange(attempts, scoreSum);
}

std::optional<double> QuestionStats::standardDeviation() const {
    return spreadOfRange(attempts, scoreSum, scoreSquares);
}

// On the same scale as `facility`, so the two can be compared directly.
std::optional<double> QuestionStats::randomGuessScore() const {
    return shareOfRange(attempts, guessSum);
}

std::optional<double> QuestionStats::intendedWeight() const {
    if (attempts == 0) return std::nullopt;
    return weightSum / static_cast<double>(attempts);
}

// Sample covariance from running sums: the sum of products less the product of the sums over n,
// divided by n - 1, hence at least two attempts.
std::optional<double> QuestionStats::covarianceWithTotal() const {
    if (attempts < 2) return std::nullopt;
    const double n = static_cast<double>(attempts);
    return (sxt - scoreSum * st / n) / (n - 1);
}

// Pearson's correlation times 100, over `pairs` and not `attempts`. Both parts are kept multiplied
// by n: the pairs (0, 0) and (1, 2) give 2 / sqrt(1 * 4), so 100.
std::optional<double> QuestionStats::discrimination() const {
    if (pairs < 2) return std::nullopt;
    const double n = static_cast<double>(pairs);
    const double vx = n * sxx - sx * sx, vy = n * syy - sy * sy;
    // The limits grow with the sums, so the scale of the values does not matter. With all values 0
    // both sides are 0, and the `<=` still prevents a division by zero.
    if (vx <= noSpread * n * sxx || vy <= noSpread * n * syy) return std::nullopt;
    // Rounding can carry a perfect correlation slightly past 100.
    return std::clamp(100.0 * (n * sxy - sx * sy) / std::sqrt(vx * vy), -100.0, 100.0);
}

// Compares the covariance reached with the largest that the same values could give if paired in
// order. Scores 0, 0, 1 against 0, 5, 4 have a product sum of 4 and at best 5; less 1 * 9 / 3 = 3
// each, that is 1 of 2, or 50.
std::optional<double> QuestionStats::discriminativeEfficiency() const {
    if (!discrimination()) return std::nullopt;
    const double n = static_cast<double>(pairs);
    const double most = sortedProducts(scoreValues, restValues) - sx * sy / n;
    if (most <= noSpread * std::fabs(sxy)) return std::nullopt;
    return std::clamp(100.0 * (sxy - sx * sy / n) / most, -100.0, 100.0);
}

// The gap between the two groups' mean scores in percent of the range: means of 80 and -20 on a
// range of 200 give 50. Without attempts in both groups there is nothing to compare.
std::optional<double> QuestionStats::upperLower() const {
    if (topAttempts == 0 || bottomAttempts == 0) return std::nullopt;
    return 100.0 * (topSum / topAttempts - bottomSum / bottomAttempts) / scoreRange;
}

// The flags come out in a fixed order: wrong keys by answer, discrimination, unmarked answers, the
// two uniform results, the changed key. One question can carry several.
std::vector<Flag> QuestionStats::flags() const {
    std::vector<Flag> flags;
    if (!tooFewForFlags()) {
        for (int i = 0; i < answerCount; ++i) {
            const AnswerStats& a = answers[i];
            // Equal shares raise no flag, nor does an answer for which one group has no attempts.
            auto top = a.topPercent(), bottom = a.bottomPercent();
            // A wrong answer the strong mark more than the weak, or a correct one
            // the weak mark more than the strong.
            if (top && bottom && (a.correct ? *bottom > *top : *top > *bottom))
                flags.push_back({FlagKind::possibleWrongKey, i + 1});
        }
        // An empty discrimination is not a negative one and raises nothing.
        if (auto d = discrimination(); d && *d < 0) flags.push_back({FlagKind::negativeDiscrimination});
        for (int i = 0; i < answerCount; ++i)
            if (answers[i].attempts > 0 && answers[i].marked == 0)
                flags.push_back({FlagKind::neverMarked, i + 1});
        // One attempt that differs is enough to drop either flag.
        if (fullScores == attempts) flags.push_back({FlagKind::everyoneRight});
        if (nonPositiveScores == attempts) flags.push_back({FlagKind::everyoneWrong});
    }
    // A fact of the journal, not a judgement from the scores: shown at any number.
    if (keyChanged) flags.push_back({FlagKind::keyChanged});
    return flags;
}

// `ratingCounts` is indexed by the distance from the lowest rating: with a lowest of -100, index
// 150 counts the ratings of 50.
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
        // Places count from 0, so the rating sought is the first at which the running count
        // exceeds the place.
        long seen = 0;
        for (int i = 0; i < ratingValues; ++i) {
            seen += ratingCounts[i];
            if (seen > place) return i + lowestRating;
        }
        return highestRating;
    };
    // For an odd n both places are the same. Ratings 10, 20, 30, 60 use places 1 and 2 and give
    // 25; dividing by 2.0 keeps a half.
    return (at((n - 1) / 2) + at(n / 2)) / 2.0;
}

namespace {

// The central moments of the final ratings: m[k] = sum (r - mean)^k / n.
std::array<double, 5> centralMoments(const std::array<long, ratingValues>& counts, long n, double mean) {
    // The index is the power, so places 0 and 1 stay 0 and are not used. `n` must be above 0.
    std::array<double, 5> m{};
    for (int i = 0; i < ratingValues; ++i) {
        if (counts[i] == 0) continue;
        const double d = i + lowestRating - mean, c = static_cast<double>(counts[i]);
        m[2] += c * d * d;
        m[3] += c * d * d * d;
        m[4] += c * d * d * d * d;
    }
    for (double& v : m) v /= static_cast<double>(n);
    return m;
}

}  // namespace

// In rating points, not in percent of the range as for the questions. The factor n / (n - 1) turns
// the moment into the sample variance: 40 and 60 give m[2] = 100, then 200, and a deviation of
// about 14.1.
std::optional<double> TopicStats::standardDeviation() const {
    long n = rated();
    if (n < 2) return std::nullopt;
    auto m = centralMoments(ratingCounts, n, *mean());
    return std::sqrt(m[2] * static_cast<double>(n) / static_cast<double>(n - 1));
}

// Corrected for the sample's size, which divides by n - 2 and so needs three ratings. For 0, 0, 3
// both moments are 2, k2 is 3 and k3 is 9, giving about 1.73; a long tail towards high ratings
// makes it positive.
std::optional<double> TopicStats::skewness() const {
    const long count = rated();
    if (count < 3) return std::nullopt;
    const double n = static_cast<double>(count);
    auto m = centralMoments(ratingCounts, count, *mean());
    // Equal ratings have no spread, and the last step would divide by zero.
    if (m[2] <= 0) return std::nullopt;
    const double k2 = n * m[2] / (n - 1), k3 = n * n * m[3] / ((n - 1) * (n - 2));
    return k3 / std::pow(k2, 1.5);
}

// Excess kurtosis, 0 for a normal distribution; the divisor n - 3 requires four ratings.
std::optional<double> TopicStats::kurtosis() const {
    const long count = rated();
    if (count < 4) return std::nullopt;
    const double n = static_cast<double>(count);
    auto m = centralMoments(ratingCounts, count, *mean());
    if (m[2] <= 0) return std::nullopt;
    const double k2 = n * m[2] / (n - 1);
    const double k4 = n * n * ((n + 1) * m[4] - 3 * (n - 1) * m[2] * m[2]) / ((n - 1) * (n - 2) * (n - 3));
    return k4 / (k2 * k2);
}

// Chooses the test length that most tests have, as the reliability figures need tests of equal
// length. Lengths below 2 are left out because `alpha` divides by k - 1. On a tie the length met
// later wins; 0 means that none qualified.
int TopicStats::reliabilityLength() const {
    int length = 0;
    long most = 0;
    for (const auto& [k, sums] : byLength)
        if (k >= 2 && sums.tests >= most) {
            most = sums.tests;
            length = k;
        }
    return length;
}

long TopicStats::reliabilityTests() const {
    auto it = byLength.find(reliabilityLength());
    return it == byLength.end() ? 0 : it->second.tests;
}

// Cronbach's alpha: the less the positions' own variances make up of the total's, the higher it
// is. Two positions with variance 3 each and a total variance of 10 give 2 / 1 * (1 - 0.6), so 80.
// It can be negative.
std::optional<double> TopicStats::alpha() const {
    auto it = byLength.find(reliabilityLength());
    if (it == byLength.end()) return std::nullopt;
    const PositionSums& p = it->second;
    auto total = variance(p.tests, p.totalSum, p.totalSquares);
    if (!total || *total <= 0) return std::nullopt;
    double parts = 0;
    // Dereferenced without a check: the total's variance came from the same `tests`, so there are
    // at least two.
    for (std::size_t j = 0; j < p.sum.size(); ++j) parts += *variance(p.tests, p.sum[j], p.squares[j]);
    const double k = static_cast<double>(it->first);
    return 100.0 * k / (k - 1) * (1 - parts / *total);
}

std::optional<double> TopicStats::errorRatio() const {
    auto a = alpha();
    if (!a) return std::nullopt;
    // An alpha of 84 gives 40. The lower bound of 0 guards the root against an alpha rounded past
    // 100.
    return 100.0 * std::sqrt(std::max(0.0, 1 - *a / 100.0));
}

std::optional<double> TopicStats::standardError() const {
    auto ratio = errorRatio();
    if (!ratio) return std::nullopt;
    // A ratio exists only if `alpha` found this length and a variance, so neither lookup can fail
    // here. A ratio of 40 and a total deviation of 100 over 10 questions give 4 rating points.
    const PositionSums& p = byLength.at(reliabilityLength());
    // The spread of the test's mean score, the rating, rather than of its total.
    return *ratio / 100.0 * std::sqrt(*variance(p.tests, p.totalSum, p.totalSquares)) / reliabilityLength();
}

// Run this once the sums are complete, and again after they change, since the weights are stored
// and not computed on demand. The first pass adds up the roots, the second takes each question's
// share.
void TopicStats::weighQuestions() {
    // Each test's questions' square roots of covariance, added up over the
    // tests: the sum over questions of attempts times the root.
    double roots = 0;
    long tests = 0;
    for (const auto& [k, sums] : byLength) tests += sums.tests;
    for (const auto& [record, q] : questions)
        if (auto c = q.covarianceWithTotal(); c && *c > 0)
            roots += static_cast<double>(q.attempts) * std::sqrt(*c);
    for (auto& [record, q] : questions) {
        // Cleared first, so a question whose covariance is no longer positive does not keep the
        // weight of an earlier run.
        q.effectiveWeight.reset();
        // With 10 tests that all ask two questions of covariance 4 and 1, `roots` is 10 * 2 + 10 *
        // 1 = 30 and the weights are about 66.7 and 33.3.
        if (auto c = q.covarianceWithTotal(); c && *c > 0 && roots > 0)
            q.effectiveWeight = 100.0 * std::sqrt(*c) * static_cast<double>(tests) / roots;
    }
}

std::array<long, TopicStats::histogramBins> TopicStats::histogram() const {
    std::array<long, histogramBins> bins{};
    // Each bin spans 20 ratings counted from the lowest. The `min` puts a rating past the last
    // full bin into the last one, as the highest would be with 201 values in ten bins.
    for (int i = 0; i < ratingValues; ++i) bins[std::min(i / 20, histogramBins - 1)] += ratingCounts[i];
    return bins;
}

// The last bin ends at the highest rating, to match the extra values `histogram` puts there; any
// other ends at `from + 19`, such as "40..59". The width 20 is written in both methods and must
// change together.
std::string TopicStats::binLabel(int bin) {
    int from = binFrom(bin);
    int to = bin == histogramBins - 1 ? highestRating : from + 19;
    return std::to_string(from) + ".." + std::to_string(to);
}

}  // namespace testoria
