// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Rook mobility along files: small cases counted by hand, and the two forms, rook after rook and
// all rooks of both sides at once, giving the same value for the same pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "eval/rook_files.h"

namespace valmo {
namespace {

// The set of one square named like "d4".
constexpr uint64_t sq(const char* name) { return uint64_t(1) << ((name[1] - '1') * 8 + (name[0] - 'a')); }

struct Case {
  const char* name;
  uint64_t white_rooks, black_rooks, white_others, black_others;
  int expected;
};

const Case cases[] = {
    {"no rooks", 0, 0, sq("e1"), sq("e8"), 0},
    {"a rook alone on its file sees seven squares", sq("a1"), 0, 0, 0, 7},
    {"an enemy piece is seen, an own one is not", sq("d4"), 0, sq("d2"), sq("d7"), 1 + 3},
    {"two rooks of a file: neither counts the other", sq("h1") | sq("h5"), 0, 0, 0, 3 + (3 + 3)},
    {"facing rooks count each other", sq("c3"), sq("c6"), 0, 0, (2 + 3) - (2 + 3)},
    {"three rooks on one file, black's in the middle", sq("b1") | sq("b8"), sq("b4"), 0, 0, (3 + 4) - (3 + 4)},
    {"pieces next to the rook leave only their own squares", sq("e4"), sq("e1"), sq("e5"), sq("e3"), 1 - 1},
};

TEST(RookFiles, SmallCasesCountedByHand) {
  for (const Case& c : cases) {
    const uint64_t white = c.white_rooks | c.white_others, black = c.black_rooks | c.black_others;
    EXPECT_EQ(rook_detail::rook_files_score_portable(c.white_rooks, c.black_rooks, white, black), c.expected) << c.name;
    EXPECT_EQ(rook_files_score(c.white_rooks, c.black_rooks, white, black), c.expected) << c.name;
  }
}

#ifdef VALMO_PAIRED_ROOK_FILES

// Random boards from a few to many pieces, with up to ten rooks a side so that files hold
// several, and pieces of either side between them.
TEST(RookFiles, PairedFormGivesThePortableValues) {
  std::mt19937_64 random(20270104);
  for (int i = 0; i < 20000; ++i) {
    uint64_t white = random(), black = random() & ~white;
    for (int thin = i % 4; thin > 0; --thin) {
      white &= random();
      black &= random();
    }
    const uint64_t white_rooks = white & random() & random(), black_rooks = black & random() & random();
    ASSERT_EQ(rook_detail::rook_files_score_paired(white_rooks, black_rooks, white, black),
              rook_detail::rook_files_score_portable(white_rooks, black_rooks, white, black))
        << std::hex << "white " << white << " rooks " << white_rooks << " black " << black << " rooks " << black_rooks;
  }
}

#endif

}  // namespace
}  // namespace valmo
