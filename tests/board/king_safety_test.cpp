// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The shortcuts that settle a move's legality and check without the attack tests after make:
// whenever they answer, they must answer what the attack tests would. The legality test
// answers for every move.
#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board_fixture.h"

namespace valmo::testing {
namespace {

struct Tally {
  uint64_t moves = 0, cleared_safe = 0, cleared_no_check = 0, settled_legal = 0, illegal = 0;
};

// Every generated move of a tree walk: a move the filter clears as safe leaves the own king
// unattacked, and one it clears as giving no check leaves the enemy king unattacked. The filter
// that stands in before a node's filter is set up clears nothing. The legality test calls a move
// legal exactly when it leaves the own king unattacked, and leaves the board as it was.
template <Side S>
void walk(Bitboard& b, int depth, const std::string& path, Tally& t) {
  constexpr Side O = opposite(S);
  MoveList list;
  generate_captures<S>(list, b);
  generate_quiet<S>(list, b);
  const MoveFilter<S> filter(b);
  const MoveFilter<S> none = MoveFilter<S>::settling_nothing();
  const LegalityTest<S> legality(b);
  const Bitboard before_count = b;
  const unsigned legal_count = legality.legal_count(b, list);
  expect_same_board(before_count, b, path + " after the legal entries were counted");
  unsigned legal_seen = 0;
  MoveUndo undo;
  for (unsigned i = 0; i < list.move_count; ++i) {
    const Move m = list.moves[i];
    const bool safe = filter.keeps_king_safe(m), quiet = filter.gives_no_check(m);
    const Bitboard before = b;
    const bool settled = legality.settles(m), legal = legality.legal(b, m);
    expect_same_board(before, b, path + ' ' + text_of(m) + " after the legality test");
    EXPECT_FALSE(none.keeps_king_safe(m) || none.gives_no_check(m)) << path << ' ' << text_of(m);
    make_move<S>(b, m, undo);
    const bool own_attacked = king_attacked<S>(b) != 0, enemy_attacked = king_attacked<O>(b) != 0;
    ++t.moves;
    t.cleared_safe += safe;
    t.cleared_no_check += quiet;
    if (safe) {
      EXPECT_FALSE(own_attacked) << path << ' ' << text_of(m) << " cleared as safe";
    }
    if (quiet) {
      EXPECT_FALSE(enemy_attacked) << path << ' ' << text_of(m) << " cleared as giving no check";
    }
    t.settled_legal += settled;
    t.illegal += own_attacked;
    legal_seen += !own_attacked;
    EXPECT_EQ(legal, !own_attacked) << path << ' ' << text_of(m) << " judged by the legality test";
    if (settled) {
      EXPECT_FALSE(own_attacked) << path << ' ' << text_of(m) << " settled as legal";
    }
    if (!own_attacked && depth > 1) walk<O>(b, depth - 1, path + ' ' + text_of(m), t);
    unmake_move<S>(b, m, undo);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(legal_count, legal_seen) << path << " legal entries counted";
}

template <class Positions>
void walk_all(const Positions& positions, int depth, bool ordinary, Tally& all) {
  for (const char* fen : positions) {
    SCOPED_TRACE(fen);
    Bitboard b = read_board(fen);
    Tally t;
    if (b.colour_move) walk<WHITE>(b, depth, fen, t);
    else walk<BLACK>(b, depth, fen, t);
    // In ordinary positions the shortcuts must also be taken, or the walk shows nothing.
    if (ordinary) {
      EXPECT_GT(t.cleared_safe, t.moves / 2);
      EXPECT_GT(t.cleared_no_check, t.moves / 2);
      EXPECT_GT(t.settled_legal, t.moves / 2);
    }
    all.moves += t.moves;
    all.illegal += t.illegal;
  }
}

TEST(MoveFilter, AgreesWithTheAttackTestsOverTreeWalks) {
  Tally all;
  walk_all(WALK_POSITIONS, 3, true, all);
  // Where the legality test has the most to get wrong: en passant that opens the king's rank,
  // and en passant that removes a checking pawn or is pinned along a diagonal; a pawn pinned
  // by the piece it may capture; checks by two pieces; kings side by side across the rank of a
  // rook; a king stepping back along the line of its checker.
  const char* const hard[] = {
      "8/8/8/KPp4r/8/8/8/7k w - c6 0 1",
      "8/8/8/2k5/3Pp3/8/8/4K2B b - d3 0 1",
      "8/8/8/1k6/2pP4/8/8/5K1Q b - d3 0 1",
      "4k3/8/8/8/8/8/3p4/2B1K3 w - - 0 1",
      "4k3/8/5b2/8/3P4/8/1K3n2/8 w - - 0 1",
      "4k3/8/8/8/8/3n4/8/r3K2R w K - 0 1",
      "8/8/8/8/8/3k4/r7/3K4 w - - 0 1",
      "3r3k/8/8/8/8/8/8/3K4 w - - 0 1",
  };
  walk_all(hard, 4, false, all);
  EXPECT_GT(all.illegal, all.moves / 50);  // the walks reach illegal moves too
}

}  // namespace
}  // namespace valmo::testing
