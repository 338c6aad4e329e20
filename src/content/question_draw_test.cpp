#include "content/question_draw.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "console/virtual/virtual_console.h"
#include "text/station_error.h"

namespace testoria {
namespace {

struct DrawTest : ::testing::Test {
    VirtualConsole console;
    Station st{console};

    std::vector<int> drawn() {
        return {st.state.drawnNumbers.begin() + 1, st.state.drawnNumbers.begin() + 1 + st.state.drawnCount};
    }
    // The draw must have taken exactly the values queued before `sentinel`.
    void expectQueueUsedUpTo(double sentinel) { EXPECT_EQ(console.randomFraction(), sentinel); }
};

TEST_F(DrawTest, RandomBetween) {
    struct Case {
        int lo, hi;
        double r;
        int expected;
    } cases[] = {
        {1, 1, 0.99, 1},
        {1, 3, 0.0, 1},
        {1, 3, 0.34, 2},
        {1, 3, 0.999, 3},
        {2, 3, 0.5, 3},
        {4, 3, 0.7, 4},  // an empty range gives lo
        {1, 32767, 0.99999994, 32767},
    };
    for (auto c : cases) {
        console.queueRandom({c.r});
        EXPECT_EQ(randomBetween(st, c.lo, c.hi), c.expected) << c.lo << ".." << c.hi << " r=" << c.r;
    }
}

TEST_F(DrawTest, WorkedExampleThreeQuestionsTwoDrawn) {
    // Run 1 not lengthened, 1 drawn; run 2 lengthened to {2, 3}, 3 drawn.
    console.queueRandom({0.9, 0.0, 0.1, 0.5, 0.123});
    drawQuestionNumbers(st, 3, 2);
    EXPECT_EQ(drawn(), (std::vector<int>{1, 3}));
    expectQueueUsedUpTo(0.123);

    // The chance of lengthening a run is one extra question over two runs:
    // an r just below 0.5 lengthens the first, 0.5 itself leaves it to the second.
    console.queueRandom({0.4999, 0.99, 0.0, 0.99});
    drawQuestionNumbers(st, 3, 2);
    EXPECT_EQ(drawn(), (std::vector<int>{2, 3}));
    console.queueRandom({0.5, 0.99, 0.0, 0.99});
    drawQuestionNumbers(st, 3, 2);
    EXPECT_EQ(drawn(), (std::vector<int>{1, 3}));
}

TEST_F(DrawTest, AsManyQuestionsAsTheTestTakesThemAll) {
    for (int seed = 0; seed < 20; ++seed) {
        console.seedRandom(seed);
        drawQuestionNumbers(st, 6, 6);
        EXPECT_EQ(drawn(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    }
}

TEST_F(DrawTest, OneQuestionIsUniformOverTheWholeFile) {
    console.queueRandom({0.0, 0.99, 0.5, 0.0, 0.7});
    drawQuestionNumbers(st, 7, 1);
    EXPECT_EQ(drawn(), std::vector<int>{7});
    drawQuestionNumbers(st, 7, 1);
    EXPECT_EQ(drawn(), std::vector<int>{1});
    expectQueueUsedUpTo(0.7);

    std::set<int> seen;
    for (int seed = 0; seed < 400; ++seed) {
        console.seedRandom(seed);
        drawQuestionNumbers(st, 7, 1);
        seen.insert(drawn()[0]);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(DrawTest, TenQuestionsThreeDrawnReachTenOnlyThroughALengthenedRun) {
    // No run lengthened (every first r at or above 1/3): the runs are 1-3, 4-6, 7-9.
    console.queueRandom({0.5, 0.99, 0.34, 0.99, 0.9, 0.99});
    drawQuestionNumbers(st, 10, 3);
    EXPECT_EQ(drawn(), (std::vector<int>{3, 6, 9}));
    // A chance of 1/3: 0.3333 lengthens the first run, 0.3334 does not.
    console.queueRandom({0.3333, 0.99, 0.9, 0.99, 0.9, 0.99});
    drawQuestionNumbers(st, 10, 3);
    EXPECT_EQ(drawn(), (std::vector<int>{4, 7, 10}));
    console.queueRandom({0.3334, 0.99, 0.9, 0.99, 0.9, 0.99});
    drawQuestionNumbers(st, 10, 3);
    EXPECT_EQ(drawn(), (std::vector<int>{3, 6, 9}));

    // The first run lengthened: 1-4, 5-7, 8-10; the one extra question is used up.
    console.queueRandom({0.1, 0.99, 0.0, 0.99, 0.0, 0.99});
    drawQuestionNumbers(st, 10, 3);
    EXPECT_EQ(drawn(), (std::vector<int>{4, 7, 10}));

    // The last run lengthened.
    console.queueRandom({0.9, 0.0, 0.9, 0.0, 0.2, 0.99, 0.5});
    drawQuestionNumbers(st, 10, 3);
    EXPECT_EQ(drawn(), (std::vector<int>{1, 4, 10}));
    expectQueueUsedUpTo(0.5);
}

TEST_F(DrawTest, OverManySeedsEveryNumberOfEveryRunIsDrawn) {
    struct Case {
        int questions, count;
    } cases[] = {{10, 3}, {25, 4}, {9, 9}, {100, 7}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.questions) + " questions, " + std::to_string(c.count) + " drawn");
        std::set<int> seen;
        for (int seed = 0; seed < 2000; ++seed) {
            console.seedRandom(seed);
            drawQuestionNumbers(st, c.questions, c.count);
            auto numbers = drawn();
            ASSERT_EQ(numbers.size(), static_cast<std::size_t>(c.count));
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                ASSERT_GE(numbers[k], 1);
                ASSERT_LE(numbers[k], c.questions);
                if (k > 0) {
                    ASSERT_GT(numbers[k], numbers[k - 1]);  // distinct and increasing
                }
            }
            seen.insert(numbers.begin(), numbers.end());
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.questions));
    }
}

TEST_F(DrawTest, CountOutsideTheRoomIsAnError) {
    EXPECT_THROW(drawQuestionNumbers(st, 5, 0), StationError);
    EXPECT_THROW(drawQuestionNumbers(st, 5000, 1001), StationError);
    drawQuestionNumbers(st, 5000, 1000);
    EXPECT_GT(st.state.drawnNumbers[1000], st.state.drawnNumbers[999]);
}

}  // namespace
}  // namespace testoria
