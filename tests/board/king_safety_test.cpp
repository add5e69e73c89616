// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The shortcuts that settle a move's legality and check without the attack tests after make:
// whenever they answer, they must answer what the attack tests would.
#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board_fixture.h"

namespace valmo::testing {
namespace {

struct Tally {
  uint64_t moves = 0, cleared_safe = 0, cleared_no_check = 0;
};

// Every generated move of a tree walk: a move the filter clears as safe leaves the own king
// unattacked, and one it clears as giving no check leaves the enemy king unattacked. The filter
// that stands in before a node's filter is set up clears nothing.
template <Side S>
void walk(Bitboard& b, int depth, const std::string& path, Tally& t) {
  constexpr Side O = opposite(S);
  MoveList list;
  generate_captures<S>(list, b);
  generate_quiet<S>(list, b);
  const MoveFilter<S> filter(b);
  const MoveFilter<S> none = MoveFilter<S>::settling_nothing();
  MoveUndo undo;
  for (unsigned i = 0; i < list.move_count; ++i) {
    const Move m = list.moves[i];
    const bool safe = filter.keeps_king_safe(m), quiet = filter.gives_no_check(m);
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
    if (!own_attacked && depth > 1) walk<O>(b, depth - 1, path + ' ' + text_of(m), t);
    unmake_move<S>(b, m, undo);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(MoveFilter, AgreesWithTheAttackTestsOverTreeWalks) {
  for (const char* fen : WALK_POSITIONS) {
    SCOPED_TRACE(fen);
    Bitboard b = read_board(fen);
    Tally t;
    if (b.colour_move) walk<WHITE>(b, 3, fen, t);
    else walk<BLACK>(b, 3, fen, t);
    // The shortcuts must also be taken, or the walk shows nothing.
    EXPECT_GT(t.cleared_safe, t.moves / 2);
    EXPECT_GT(t.cleared_no_check, t.moves / 2);
  }
}

}  // namespace
}  // namespace valmo::testing
