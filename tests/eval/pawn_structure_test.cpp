// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The two forms of the pawn-structure terms, one side after the other and both sides at once
// with black's pawns turned top to bottom, give the same value for the same pawns.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "eval/pawn_structure.h"

namespace valmo {
namespace {

#ifdef VALMO_PAIRED_PAWN_STRUCTURE

constexpr uint64_t RANKS_2_TO_7 = 0x00FFFFFFFFFFFF00ULL;

TEST(PawnStructure, PairedFormGivesThePortableValues) {
  struct Case {
    const char* name;
    uint64_t white, black;
  };
  const Case cases[] = {
      {"no pawns", 0, 0},
      {"start position", 0x000000000000FF00ULL, 0x00FF000000000000ULL},
      {"white alone, edge files", 0x0000810000008100ULL, 0},
      {"black alone, doubled on a and h", 0, 0x0081810000000000ULL},
      {"both sides on every square they may hold", RANKS_2_TO_7, RANKS_2_TO_7},
      {"passed pawns both ways", 0x0010000000000200ULL, 0x0000000000400000ULL},
      {"tripled and facing files", 0x0000000101010000ULL, 0x0001000000000000ULL},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pawn_detail::pawn_structure_score_paired(c.white, c.black),
              pawn_detail::pawn_structure_score_portable(c.white, c.black))
        << c.name;

  // Random structures of a few to many pawns a side.
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 20000; ++i) {
    uint64_t white = random() & RANKS_2_TO_7, black = random() & RANKS_2_TO_7;
    for (int thin = i % 3; thin > 0; --thin) {
      white &= random();
      black &= random();
    }
    ASSERT_EQ(pawn_detail::pawn_structure_score_paired(white, black),
              pawn_detail::pawn_structure_score_portable(white, black))
        << std::hex << "white " << white << " black " << black;
  }
}

#endif

}  // namespace
}  // namespace valmo
