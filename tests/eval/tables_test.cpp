// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The evaluation tables: values on the squares where a wrong orientation or a wrong
// reflection shows, and the black tables as reflections of the white ones.
#include <gtest/gtest.h>

#include <string>

#include "eval/eval_tables.h"

namespace valmo {
namespace {

constexpr int square(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

TEST(EvalTables, ValuesOnTellingSquares) {
  struct Case {
    const char* table;
    const char* square;
    int actual;
    int expected;
  };
  const Case cases[] = {
      {"king_middlegame_white", "g1", king_middlegame_white[square("g1")], 30},
      {"king_middlegame_black", "g8", king_middlegame_black[square("g8")], 30},
      {"king_middlegame_white", "e1", king_middlegame_white[square("e1")], 0},
      {"king_middlegame_white", "d2", king_middlegame_white[square("d2")], -10},
      {"king_middlegame_white", "h2", king_middlegame_white[square("h2")], -15},
      {"king_endgame_white", "d4", king_endgame_white[square("d4")], 3},
      {"king_endgame_black", "c6", king_endgame_black[square("c6")], 2},
      {"passed_pawn_black", "e2", passed_pawn_black[square("e2")], 100},
      {"passed_pawn_black", "e7", passed_pawn_black[square("e7")], 0},
      {"passed_pawn_white", "e7", passed_pawn_white[square("e7")], 100},
      {"pawn_centre_king_black", "d5", pawn_centre_king_black[square("d5")], 16},
      {"pawn_centre_king_black", "d4", pawn_centre_king_black[square("d4")], 0},
      {"pawn_centre_king_white", "e3", pawn_centre_king_white[square("e3")], 15},
      {"pawn_queenside_king_white", "f7", pawn_queenside_king_white[square("f7")], 5},
      {"pawn_kingside_king_white", "a3", pawn_kingside_king_white[square("a3")], 1},
      {"pawn_endgame_black", "b2", pawn_endgame_black[square("b2")], 50},
      {"bishop_white", "h6", bishop_white[square("h6")], 10},
      {"bishop_black", "h3", bishop_black[square("h3")], 0},
      {"bishop_white", "a6", bishop_white[square("a6")], 0},
      {"bishop_black", "a3", bishop_black[square("a3")], 0},
      {"bishop_white", "b2", bishop_white[square("b2")], 13},
      {"knight_white", "a5", knight_white[square("a5")], 11},
      {"knight_white", "a4", knight_white[square("a4")], 0},
      {"knight_black", "a4", knight_black[square("a4")], 11},
      {"knight_black", "a5", knight_black[square("a5")], 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.table << "[" << c.square << "]";
}

// Every black table is its white twin seen from the other side of the board, except the
// bishop's, which differs exactly on h2, h3 and h4.
TEST(EvalTables, BlackTablesReflectWhiteOnesExceptTheBishopsHFile) {
  struct Pair {
    const char* name;
    const EvalTable& white;
    const EvalTable& black;
  };
  const Pair pairs[] = {
      {"king_endgame", king_endgame_white, king_endgame_black},
      {"king_middlegame", king_middlegame_white, king_middlegame_black},
      {"pawn_endgame", pawn_endgame_white, pawn_endgame_black},
      {"pawn_queenside_king", pawn_queenside_king_white, pawn_queenside_king_black},
      {"pawn_centre_king", pawn_centre_king_white, pawn_centre_king_black},
      {"pawn_kingside_king", pawn_kingside_king_white, pawn_kingside_king_black},
      {"knight", knight_white, knight_black},
  };
  for (const Pair& p : pairs)
    for (int s = 0; s < 64; ++s) EXPECT_EQ(p.black[s], p.white[s ^ 56]) << p.name << " square " << s;
  for (int s = 0; s < 64; ++s) EXPECT_EQ(passed_pawn_black[s], passed_pawn_white[s ^ 56]) << "passed_pawn square " << s;

  for (int s = 0; s < 64; ++s) {
    const bool h2_to_h4 = s == square("h2") || s == square("h3") || s == square("h4");
    if (h2_to_h4) {
      EXPECT_EQ(bishop_white[s ^ 56], 10) << "bishop_white square " << (s ^ 56);
      EXPECT_EQ(bishop_black[s], 0) << "bishop_black square " << s;
    } else {
      EXPECT_EQ(bishop_black[s], bishop_white[s ^ 56]) << "bishop square " << s;
    }
  }
}

// The diagrams are rank 8 first; the first rank of the king table is where the king is
// rewarded, and the passed pawn bonus grows towards the eighth rank.
TEST(EvalTables, TablesAreOrientedFromWhitesSide) {
  for (int file = 0; file < 8; ++file) {
    EXPECT_EQ(king_middlegame_white[file], file >= 3 && file <= 5 ? 0 : 30) << "file " << file;
    EXPECT_EQ(king_middlegame_white[56 + file], -20) << "file " << file;
    const int passed[8] = {0, 0, 20, 30, 40, 50, 100, 0};
    for (int rank = 0; rank < 8; ++rank)
      EXPECT_EQ(passed_pawn_white[rank * 8 + file], passed[rank]) << "rank " << rank << " file " << file;
  }
}

}  // namespace
}  // namespace valmo
