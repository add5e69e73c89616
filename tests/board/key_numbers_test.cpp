// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The sequence the piece keys are drawn from: known numbers for several seeds, including a seed
// of 0 and seeds past 2^31 (negative as a signed word), and, on the C library whose rand() has
// always given this sequence, the engine's copy against rand() itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "board/key_numbers.h"

namespace valmo {
namespace {

struct Case {
  uint32_t seed;
  uint32_t first[4];
  uint32_t number_1001;  // after 1000 numbers, far past where the seeding's words are read
};

constexpr Case CASES[] = {
    {1, {1804289383, 846930886, 1681692777, 1714636915}, 981914693},
    {0, {1804289383, 846930886, 1681692777, 1714636915}, 981914693},
    {2, {1505335290, 1738766719, 190686788, 260874575}, 1682007530},
    {42, {71876166, 708592740, 1483128881, 907283241}, 1963050744},
    {12345, {383100999, 858300821, 357768173, 455528251}, 1842355799},
    {2147483647u, {1065668062, 2142264300, 1066566375, 1064012770}, 1446597600},
    {2147483648u, {1336741213, 1210407648, 1447044896, 337392383}, 1917559864},
    {4294967295u, {254925627, 1205188300, 366127624, 1401405153}, 1216673817},
};

TEST(KeyNumbers, KnownNumbersForSeveralSeeds) {
  for (const Case& c : CASES) {
    seed_key_numbers(c.seed);
    for (uint32_t expected : c.first) EXPECT_EQ(next_key_number(), expected) << "seed " << c.seed;
    for (int i = 4; i < 1000; ++i) next_key_number();
    EXPECT_EQ(next_key_number(), c.number_1001) << "seed " << c.seed;
  }
}

TEST(KeyNumbers, SeedingAgainStartsTheSequenceAgain) {
  seed_key_numbers(42);
  uint32_t first[100];
  for (uint32_t& n : first) n = next_key_number();
  next_key_number();
  seed_key_numbers(42);
  for (uint32_t n : first) ASSERT_EQ(next_key_number(), n);
}

#ifdef __GLIBC__
TEST(KeyNumbers, SameAsTheCLibrarysRand) {
  for (const Case& c : CASES) {
    seed_key_numbers(c.seed);
    std::srand(c.seed);
    for (int i = 0; i < 20000; ++i)
      ASSERT_EQ(next_key_number(), uint32_t(std::rand())) << "seed " << c.seed << " number " << i;
  }
}
#endif

}  // namespace
}  // namespace valmo
