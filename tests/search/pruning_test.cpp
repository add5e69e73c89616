// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Static pruning near the horizon, the null move with its verification, late-move reduction
// and the check extension, seen through what a node returns, counts and stores.
#include <gtest/gtest.h>

#include <string>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "board_fixture.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/search.h"
#include "search_fixture.h"

namespace valmo {
namespace {

constexpr int32_t INF = INFINITE_SCORE;

using testing::expect_same_board;

// The search fixture on an empty table.
class Pruning : public testing::SearchTest {
 protected:
  void setup(const std::string& fen) {
    SearchTest::setup(fen);
    hash_table.clear_hash();
  }

  // The remaining depth the table holds a move for at this key, or -1.
  static int stored_depth(uint64_t key) {
    const HashEntry& e = hash_table.p_hash_moves[key & hash_table.index_mask];
    return e.move_lock == uint32_t(key >> 32) ? e.move_depth : -1;
  }
};

// Black lacks the c- and f-pawns: with the material fields at 3900 and 3600 its positional
// score is 40; the colour-mirrored position scores -40, the start position 0.
constexpr const char* PLUS_40 = "rnbqkbnr/pp1pp1pp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* MINUS_40 = "rnbqkbnr/pppppppp/8/8/8/8/PP1PP1PP/RNBQKBNR w KQkq - 0 1";
constexpr const char* MINUS_40_BLACK = "rnbqkbnr/pppppppp/8/8/8/8/PP1PP1PP/RNBQKBNR b KQkq - 0 1";
constexpr const char* ZERO = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(Pruning, StaticPruningReturnsTheStaticScoreWhenMaterialAndScoreClearTheBoundByTheMargin) {
  struct Case {
    const char* name;
    const char* fen;
    int32_t positional;
    uint8_t r;
    uint16_t white_material, black_material;
    int32_t bound;  // beta of a white node, alpha of a black node
    uint8_t pv, in_check;
    bool pruned;
    int32_t value;  // returned when pruned
  };
  const Case cases[] = {
      {"r 1: q 170 >= 100, s 340 >= 230", PLUS_40, 40, 1, 3900, 3600, 100, 0, 0, true, 340},
      {"r 2: q 0 < 100", PLUS_40, 40, 2, 3900, 3600, 100, 0, 0, false, 0},
      {"r 2 with a 600 lead", PLUS_40, 40, 2, 4200, 3600, 100, 0, 0, true, 640},
      {"r 3 with a 600 lead", PLUS_40, 40, 3, 4200, 3600, 100, 0, 0, true, 640},
      {"r 4 with a 600 lead", PLUS_40, 40, 4, 4200, 3600, 100, 0, 0, true, 640},
      {"r 5 is never pruned", PLUS_40, 40, 5, 4200, 3600, 100, 0, 0, false, 0},
      {"q and s exactly at their bounds", ZERO, 0, 1, 3900, 3600, 170, 0, 0, true, 300},
      {"q one below beta", ZERO, 0, 1, 3900, 3600, 171, 0, 0, false, 0},
      {"q clears, s does not", MINUS_40, -40, 1, 3900, 3600, 170, 0, 0, false, 0},
      {"q and s clear with a negative positional score", MINUS_40, -40, 1, 3900, 3600, 100, 0, 0, true, 260},
      {"PV node", PLUS_40, 40, 1, 3900, 3600, 100, 1, 0, false, 0},
      {"in check", PLUS_40, 40, 1, 3900, 3600, 100, 0, 1, false, 0},
      {"black, r 1: q -170 <= -100, s -340 <= -230", MINUS_40_BLACK, -40, 1, 3600, 3900, -100, 0, 0, true, -340},
      {"black, r 2: q 0 > -100", MINUS_40_BLACK, -40, 2, 3600, 3900, -100, 0, 0, false, 0},
      {"black, r 4 with a 600 lead", MINUS_40_BLACK, -40, 4, 3600, 4200, -100, 0, 0, true, -640},
      {"black PV node", MINUS_40_BLACK, -40, 1, 3600, 3900, -100, 1, 0, false, 0},
  };
  for (const Case& c : cases) {
    setup(c.fen);
    board.value_white_material = c.white_material;
    board.value_black_material = c.black_material;
    ASSERT_EQ(eval_positional(board), c.positional) << c.name;
    const bool white = board.colour_move == 1;
    const int32_t alpha = white ? c.bound - 1 : c.bound, beta = white ? c.bound : c.bound + 1;
    const uint8_t depth = uint8_t(1 + c.r);
    const int32_t v = c.pv ? search(white, white ? -INF : alpha, white ? beta : INF, depth, 1, 1, c.in_check, 1)
                           : search(white, alpha, beta, depth, 1, 0, c.in_check, 1);
    if (c.pruned) {
      EXPECT_EQ(v, c.value) << c.name;
      EXPECT_EQ(search_state.nodes, 0u) << c.name << ": no move was made";
      EXPECT_EQ(stored_entries(), 0u) << c.name;
    } else {
      EXPECT_GT(search_state.nodes, 0u) << c.name << ": the moves were searched";
    }
  }
}

// White is a queen up (black a queen up in the mirrored position) and the last move was a
// double step, so a pass has an en-passant square to drop and restore.
constexpr const char* WHITE_AHEAD = "4k3/8/8/3pP3/8/8/8/Q3K3 w - d6 0 1";
constexpr const char* BLACK_AHEAD = "q3k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1";

TEST_F(Pruning, TheNullMoveIsTriedOnlyUnderItsConditions) {
  struct Case {
    const char* name;
    uint8_t depth, ply, last_kind, pv, in_check, no_null, null_on;
    bool tried;
  };
  const Case cases[] = {
      {"depth limit 4, ply 1", 4, 1, MOVE_QUIET, 0, 0, 0, 1, false},
      {"depth limit 4, ply 2", 4, 2, MOVE_QUIET, 0, 0, 0, 1, false},
      {"depth limit 5, ply 1", 5, 1, MOVE_QUIET, 0, 0, 0, 1, true},
      {"depth limit 5, ply 3", 5, 3, MOVE_QUIET, 0, 0, 0, 1, true},
      {"depth limit 5, ply 4", 5, 4, MOVE_QUIET, 0, 0, 0, 1, false},
      {"remaining depth 5", 7, 2, MOVE_QUIET, 0, 0, 0, 1, true},
      {"after a plain capture", 6, 1, MOVE_CAPTURE, 0, 0, 0, 1, false},
      {"after en passant", 6, 1, MOVE_TAKING_PASSAGE, 0, 0, 0, 1, true},
      {"after a capturing promotion", 6, 1, MOVE_CAPTURE_PROMOTION_Q, 0, 0, 0, 1, true},
      {"after castling", 6, 1, MOVE_CASTLING_SHORT, 0, 0, 0, 1, true},
      {"PV node", 6, 1, MOVE_QUIET, 1, 0, 0, 1, false},
      {"in check", 6, 1, MOVE_QUIET, 0, 1, 0, 1, false},
      {"below a null move", 6, 1, MOVE_QUIET, 0, 0, 1, 1, false},
      {"null moves switched off", 6, 1, MOVE_QUIET, 0, 0, 0, 0, false},
  };
  for (const char* fen : {WHITE_AHEAD, BLACK_AHEAD}) {
    for (const Case& c : cases) {
      setup(fen);
      const bool white = board.colour_move == 1;
      SearchState& st = search_state;
      st.null_move_on = c.null_on;
      st.nodes = 500;
      const Bitboard before = board;
      // Both twins are entered with the null window at their own bound.
      const int32_t alpha = white ? 0 : -1, beta = white ? 1 : 0;
      const Node node{c.depth, c.ply, c.last_kind, c.pv != 0, c.in_check != 0, c.no_null != 0};
      const int32_t v = white ? null_move_white(st, board, alpha, beta, node) : null_move_black(st, board, alpha, beta, node);
      const std::string what = std::string(white ? "white: " : "black: ") + c.name;
      expect_same_board(before, board, what);
      EXPECT_EQ(st.nodes, 500u) << what;
      if (c.tried) {
        // The pass leads straight to the opponent's horizon, which counts one poll step.
        EXPECT_EQ(v, white ? beta : alpha) << what;
        EXPECT_EQ(st.poll_count, 1u) << what;
      } else {
        EXPECT_EQ(v, NO_SCORE) << what;
        EXPECT_EQ(st.poll_count, 0u) << what;
        EXPECT_EQ(stored_entries(), 0u) << what;
      }
    }
  }
}

TEST_F(Pruning, AFailedNullMoveGivesNoScore) {
  // The side to move is a queen down: passing does not hold the bound.
  for (const char* fen : {"4k3/8/8/3pP3/8/8/8/q3K3 w - d6 0 1", "Q3k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1"}) {
    setup(fen);
    const bool white = board.colour_move == 1;
    const Bitboard before = board;
    const Node node{6, 1, MOVE_QUIET, false, false, false};
    const int32_t v = white ? null_move_white(search_state, board, 0, 1, node) : null_move_black(search_state, board, -1, 0, node);
    EXPECT_EQ(v, NO_SCORE) << fen;
    EXPECT_EQ(search_state.poll_count, 1u) << fen;
    expect_same_board(before, board, fen);
  }
}

// From remaining depth 6 a successful pass is verified by a search of the same position to
// remaining depth 1. The pass's own search is not counted; the verification is.
TEST_F(Pruning, VerificationRunsFromRemainingDepthSixAndOnlyItsNodesCount) {
  // A pawn up: the pass holds beta 1, and the material alone is too little for static
  // pruning, so the verification makes its moves.
  const char* fen = "4k3/ppp5/8/8/8/8/PPPP4/4K3 w - - 0 1";
  struct Case {
    uint8_t depth;  // at ply 1
    bool verified;
  };
  for (const Case c : {Case{6, false}, Case{7, true}}) {
    uint64_t verification_nodes = 0;
    if (c.verified) {
      // The verification alone, on an empty table.
      setup(fen);
      search_white(search_state, board, 0, 1, Node{uint8_t(c.depth - 5), 1, MOVE_QUIET, false, false, true});
      verification_nodes = search_state.nodes;
      ASSERT_GT(verification_nodes, 0u);
    }
    setup(fen);
    const uint64_t key = board.hash_key;
    search_state.nodes = 1000;
    const int32_t v = null_move_white(search_state, board, 0, 1, Node{c.depth, 1, MOVE_QUIET, false, false, false});
    EXPECT_EQ(v, 1) << int(c.depth);
    EXPECT_EQ(search_state.nodes, 1000u + verification_nodes) << int(c.depth);
    if (c.verified) {
      EXPECT_EQ(stored_depth(key), 1) << "the verification stores at the node's own key";
      EXPECT_EQ(stored_depth(key ^ ZOBRIST_WHITE_TO_MOVE), 1) << "the pass's own search made moves";
    } else {
      EXPECT_EQ(stored_depth(key), -1) << "no verification";
    }
  }
}

// Each child stores its result at its own key with its remaining depth, so the table shows
// how deep every move of a node was searched: one ply less for a reduced move, one ply more
// for a check.
TEST_F(Pruning, ChildDepthsShowLateMoveReductionAndCheckExtension) {
  // Two captures (e4xd5, c3xd5), a check (f1b5) and many quiet moves; nothing beats alpha 100.
  const char* fen = "rnbqkb1r/ppp1pppp/5n2/3p4/4P3/2N5/PPPP1PPP/R1BQKBNR w KQkq - 2 3";
  struct Case {
    const char* name;
    uint8_t depth;  // at ply 1
    uint8_t pv, in_check;
    bool reduces;
  };
  const Case cases[] = {
      {"remaining 3: late quiet moves are reduced", 4, 0, 0, true},
      {"remaining 3 in check: nothing is reduced", 4, 0, 1, false},
      {"remaining 3 at a PV node: nothing is reduced", 4, 1, 0, false},
      {"remaining 2: nothing is reduced", 3, 0, 0, false},
      {"remaining 1: only checks leave the horizon", 2, 0, 0, false},
  };
  for (const Case& c : cases) {
    setup(fen);
    MoveList list;
    generate_captures_white(list, board);
    generate_quiet_white(list, board);
    sort_captures(list);
    ASSERT_EQ(list.capture_count, 2u);

    const bool white = board.colour_move == 1;
    const int32_t v = c.pv ? search(white, 100, INF, c.depth, 1, 1, c.in_check, 0)
                           : search(white, 100, 101, c.depth, 1, 0, c.in_check, 0);
    ASSERT_LE(v, 100) << c.name << ": the node must fail low so that every move is searched";

    unsigned reduced = 0, checks = 0;
    for (unsigned i = 0; i < list.move_count; ++i) {
      Bitboard child = board;
      MoveUndo undo;
      make_move<WHITE>(child, list.moves[i], undo);
      if (white_king_attacked(child)) continue;
      compute_hash_key(child);
      const bool check = black_king_attacked(child) != 0;
      const bool reduce = c.reduces && i > list.capture_count + 2u && !check;
      const int remaining = c.depth + (check ? 1 : 0) - 2 - (reduce ? 1 : 0);
      reduced += reduce;
      checks += check;
      // At remaining depth 0 the child is a quiescence node, which stores nothing.
      EXPECT_EQ(stored_depth(child.hash_key), remaining > 0 ? remaining : -1) << c.name << ", list index " << i;
    }
    EXPECT_EQ(checks, 1u);
    EXPECT_EQ(reduced > 0, c.reduces) << c.name;
  }
}

}  // namespace
}  // namespace valmo
