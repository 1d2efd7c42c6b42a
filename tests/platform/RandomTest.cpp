/*
 * Pins the generator to exact outputs and checks the bounds of its ranges. Fixed states and seeds
 * are compared with known numbers, so any change to the algorithm or to the seeding shows at once;
 * large samples then cover the limits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Random.h"

using lm::Random;

TEST(Random, XoshiroOutputsForAKnownState) {
    Random r;
    r.SetState(1, 2, 3, 4);
    // Worked by hand from the second state word: 2 * 5 = 10, rotated left by 7 bits is 1280, and
    // times 9 is 11520.
    EXPECT_EQ(r.Next(), 11520u);
    EXPECT_EQ(r.Next(), 0u);
    EXPECT_EQ(r.Next(), 5927040u);
    EXPECT_EQ(r.Next(), 70819200u);
}

// Reference values from an independent implementation of the same algorithm.
TEST(Random, SeedingAndRangesMatchTheReference) {
    Random r(12345);
    std::vector<int> balls;
    for (int i = 0; i < 10; ++i)
        balls.push_back(r.Range(1, 75));
    EXPECT_EQ(balls, (std::vector<int>{41, 44, 36, 71, 23, 9, 26, 61, 51, 43}));

    Random negative(-7);  // a seed's 32-bit pattern is what counts
    EXPECT_EQ(negative.Next(), 1690931590u);
    EXPECT_EQ(negative.Next(), 1517505129u);
    EXPECT_EQ(negative.Next(), 510260159u);

    Random zero(0);
    EXPECT_FLOAT_EQ(zero.Value(), 0.8702547550201416f);
    EXPECT_FLOAT_EQ(zero.Value(), 0.6016939282417297f);
}

TEST(Random, InclusiveRangesStayInRangeAndReachEveryValue) {
    struct Case {
        int lo, hi;
    };
    for (Case c : {Case{1, 75}, Case{0, 9}, Case{-3, 3}, Case{5, 5}, Case{0, 999}}) {
        Random r(42);
        std::vector<int> seen(static_cast<size_t>(c.hi - c.lo + 1), 0);
        // The widest case has 1000 values, so each is drawn about 1000 times on average and a
        // missing one points to a real gap.
        for (int i = 0; i < 1000000; ++i) {
            int v = r.Range(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            ++seen[static_cast<size_t>(v - c.lo)];
        }
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_GT(seen[i], 0) << c.lo + int(i) << " never drawn";
    }
    Random r(1);
    for (int i = 0; i < 1000; ++i) {
        float f = r.Value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    // This range holds 2^32 values, a count that wraps to 0 in 32 bits.
    int full = r.Range(INT32_MIN, INT32_MAX);  // the whole range does not divide by zero
    (void)full;
}
