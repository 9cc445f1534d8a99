/*
 * Checks random number generation at two levels: a RandomGenerator object with its own state, and
 * the static Random functions, whose state Random::seed resets for later draws. Every generator
 * starts from a fixed or default seed, so the statistical checks see the same draws on each run
 * and do not fail by chance. The last test ties the two levels together.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace eng {
namespace {

TEST(Random, BitsFollowTheStandardSequence) {
  // The standard fixes the 10000th output of mt19937_64 with its default seed; this is what
  // makes seeded runs agree across platforms.
  RandomGenerator g;
  uint64_t v = 0;
  for (int i = 0; i < 10000; ++i) v = g.next64();
  EXPECT_EQ(v, 9981545732273789042ull);
}

TEST(Random, RangesKeepTheirBounds) {
  RandomGenerator g(7);
  // Adding 2 maps -2 to slot 0, so the exclusive range fills 5 slots and the inclusive one 6. The
  // ASSERTs must come before each increment, since a value out of range would index outside the
  // vector.
  std::vector<int> seenEx(5, 0), seenIn(6, 0);
  for (int i = 0; i < 20000; ++i) {
    int a = g.intExclusive(-2, 3);
    ASSERT_GE(a, -2);
    ASSERT_LT(a, 3);
    ++seenEx[a + 2];
    int b = g.intInclusive(-2, 3);
    ASSERT_GE(b, -2);
    ASSERT_LE(b, 3);
    ++seenIn[b + 2];
    float f = g.float01();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
  for (int c : seenEx) EXPECT_GT(c, 0);
  for (int c : seenIn) EXPECT_GT(c, 0);  // the inclusive maximum does occur
}

TEST(Random, EmptyAndFullRanges) {
  RandomGenerator g(1);
  EXPECT_EQ(g.intExclusive(4, 4), 4);
  // A reversed range counts as empty and yields its minimum.
  EXPECT_EQ(g.intExclusive(4, 1), 4);
  EXPECT_EQ(g.intInclusive(4, 4), 4);
  EXPECT_EQ(g.intInclusive(4, 1), 4);
  EXPECT_EQ(g.intExclusive(9, 10), 9);
  bool negative = false, positive = false;
  for (int i = 0; i < 64; ++i) {
    // This range holds 2^32 values, a width that wraps to 0 in 32 bits.
    int v = g.intInclusive(INT_MIN, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(Random, ValuesSpreadEvenly) {
  RandomGenerator g(99);
  const int n = 300000;
  std::vector<int> counts(3, 0);
  for (int i = 0; i < n; ++i) ++counts[g.intExclusive(0, 3)];
  // Each count must lie within 3000 of 100000.
  for (int c : counts) EXPECT_NEAR(c, n / 3, n / 100);
  int low = 0;
  for (int i = 0; i < n; ++i) low += g.intInclusive(INT_MIN, INT_MAX) < 0;
  EXPECT_NEAR(low, n / 2, n / 100);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += g.float01();
  EXPECT_NEAR(sum / n, 0.5, 0.01);
}

TEST(Random, ProcessGeneratorRepeatsAfterReseeding) {
  Random::seed(1234);
  std::vector<int> first;
  for (int i = 0; i < 10; ++i) first.push_back(Random::intExclusive(0, 1000));
  float f1 = Random::float01();
  Random::seed(1234);
  std::vector<int> second;
  for (int i = 0; i < 10; ++i) second.push_back(Random::intExclusive(0, 1000));
  EXPECT_EQ(first, second);
  EXPECT_EQ(Random::float01(), f1);
  RandomGenerator local(1234);
  EXPECT_EQ(local.intExclusive(0, 1000), first[0]);
}

}  // namespace
}  // namespace eng
