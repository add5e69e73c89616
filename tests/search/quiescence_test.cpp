// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The quiescence twins on small positions: stand pat, pruning of whole capture kinds far
// below the window, king captures after an illegal move, and the principal-variation lines.
// Each position has exactly the captures a case is about, and the defending side has none,
// so that every searched capture shows as exactly one more node.
#include <gtest/gtest.h>

#include <string>

#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board_fixture.h"
#include "eval/evaluate.h"
#include "search/records.h"
#include "search/search.h"
#include "uci/command_loop.h"

namespace valmo {
namespace {

using testing::board_from_fen;
using testing::expect_same_board;
using testing::mirror_fen;

constexpr int32_t WIDE = 100000;

struct Result {
  int32_t score;
  uint64_t nodes;  // quiescence nodes visited, this one included
};

class Quiescence : public ::testing::Test {
 protected:
  void SetUp() override { reset_process_tables(); }

  // Runs the twin of the side to move and checks that the board comes back as it was.
  Result run(Bitboard& b, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv, const std::string& where) {
    const Bitboard before = b;
    const uint64_t visits = engine.search.quiescence_visits;
    const int32_t score = b.colour_move ? quiescence_white(engine.search, b, alpha, beta, ply, collect_pv)
                                        : quiescence_black(engine.search, b, alpha, beta, ply, collect_pv);
    expect_same_board(before, b, where + " (board after the call)");
    return {score, engine.search.quiescence_visits - visits};
  }

  Engine engine;
};

// A node at or beyond its cutoff bound answers its static score before it generates
// anything: it parks no occupancy set and publishes no line.
TEST_F(Quiescence, StandPatCutoffReturnsStaticScoreBeforeGenerating) {
  const char* const fens[] = {
      "7k/8/8/1q6/3N4/8/8/7K w - - 0 1",
      "rnbqkbnr/ppp2ppp/8/3pp3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq d6 0 3",
  };
  for (const char* fen : fens) {
    for (const bool black : {false, true}) {
      const std::string f = black ? mirror_fen(fen) : fen;
      for (const int32_t gap : {0, 1, 300}) {
        Bitboard b = board_from_fen(f);
        const int32_t s = static_score(b);
        // White cuts off at s >= beta, black at s <= alpha.
        const int32_t alpha = black ? s + gap : s - WIDE, beta = black ? s + WIDE : s - gap;
        b.capture_targets_saved = 0x5A5A5A5A5A5A5A5AULL;
        engine.search.pv_lines.best_line.length = 77;
        const Result r = run(b, alpha, beta, 4, true, f);
        EXPECT_EQ(r.score, s) << f << " gap " << gap;
        EXPECT_EQ(r.nodes, 1u) << f << " gap " << gap;
        EXPECT_EQ(b.capture_targets_saved, 0x5A5A5A5A5A5A5A5AULL) << f << " gap " << gap;
        EXPECT_EQ(engine.search.pv_lines.best_line.length, 77) << f << " gap " << gap;
      }
    }
  }
}

// Far below the window (white) or far above it (black) whole kinds of captures are not
// generated, and the node's floor becomes the static score moved 160 towards the window, one
// short of the window's edge at a deficit of 161. The comparisons are strict, so a deficit of
// exactly 160, 500 or 700 prunes one kind less; a node with nothing to capture returns its
// static score or that floor.
TEST_F(Quiescence, DeficitPruningDropsCaptureKindsByLevel) {
  struct Case {
    const char* fen;  // white to move; the only captures are of the named kind
    const char* kind;
    int32_t last_searched_deficit;  // largest deficit among 160 ... 701 at which it is searched
  };
  const Case cases[] = {
      {"7k/8/8/8/8/8/8/7K w - - 0 1", "nothing", 0},
      {"7k/8/8/1p6/3N4/8/8/7K w - - 0 1", "pawn", 160},
      {"7k/8/8/1n6/8/3B4/8/7K w - - 0 1", "knight", 500},
      {"7k/8/8/1b6/3N4/8/8/7K w - - 0 1", "bishop", 500},
      {"7k/8/8/1r6/3N4/8/8/7K w - - 0 1", "rook", 700},
      {"rn5k/1P6/8/8/8/8/8/7K w - - 0 1", "rook by promoting pawn", 700},
      {"7k/8/8/1q6/3N4/8/8/7K w - - 0 1", "queen", 701},
      {"7k/8/8/3pP3/8/8/8/7K w - d6 0 1", "pawn en passant", 701},
      {"7k/1P6/8/8/8/8/8/7K w - - 0 1", "nothing, promotion", 701},
  };
  for (const Case& c : cases) {
    for (const bool black : {false, true}) {
      const std::string fen = black ? mirror_fen(c.fen) : c.fen;
      {
        Bitboard b = board_from_fen(fen);
        MoveList list;
        black ? generate_captures_white(list, b) : generate_captures_black(list, b);
        ASSERT_EQ(list.capture_count, 0) << fen << ": the defender must have no captures";
      }
      for (const int32_t deficit : {160, 161, 500, 501, 700, 701}) {
        Bitboard b = board_from_fen(fen);
        const int32_t s = static_score(b);
        const int32_t alpha = black ? s - deficit - WIDE : s + deficit, beta = black ? s - deficit : s + deficit + WIDE;
        const std::string where = fen + " (" + c.kind + ") deficit " + std::to_string(deficit);
        const Result r = run(b, alpha, beta, 1, false, where);
        const bool searched = deficit <= c.last_searched_deficit;
        EXPECT_EQ(r.nodes > 1, searched) << where;
        const int32_t floor = deficit > 160 ? 160 : 0;
        if (!searched) {
          EXPECT_EQ(r.score, black ? s - floor : s + floor) << where;
        }
      }
    }
  }
}

// Capturing the king ends the node with the mate score of its ply, white's positive and
// black's negative, whatever the window.
TEST_F(Quiescence, KingCaptureScoresMateAtThePly) {
  const std::string fen = "6Rk/8/8/8/8/8/8/7K w - - 0 1";
  for (const bool black : {false, true}) {
    const std::string f = black ? mirror_fen(fen) : fen;
    for (const uint8_t ply : {uint8_t(0), uint8_t(1), uint8_t(5), uint8_t(37)}) {
      for (const int32_t deficit : {0, 800}) {
        Bitboard b = board_from_fen(f);
        const int32_t s = static_score(b);
        const int32_t alpha = black ? s - deficit - WIDE : s + deficit, beta = black ? s - deficit : s + deficit + WIDE;
        const int32_t mate = 1000000 - 1000 * int32_t(ply);
        EXPECT_EQ(run(b, alpha, beta, ply, false, f).score, black ? -mate : mate) << f << " ply " << int(ply);
      }
    }
  }
  Bitboard b = board_from_fen(fen);
  EXPECT_EQ(run(b, -WIDE, WIDE, 5, false, fen).score, 995000);
}

Move find_capture(const Bitboard& b, int from, int to) {
  MoveList list;
  b.colour_move ? generate_captures_white(list, b) : generate_captures_black(list, b);
  for (unsigned i = 0; i < list.capture_count; ++i)
    if (int(move_from(list.moves[i])) == from && int(move_to(list.moves[i])) == to) return list.moves[i];
  ADD_FAILURE() << "no capture " << from << "-" << to;
  return 0;
}

// A capture that leaves the own king attacked is answered in the child by taking the king,
// unless the child already stands pat; the parent then keeps its own stand-pat score, so
// the material the illegal capture won counts for nothing.
TEST_F(Quiescence, IllegalCaptureIsAnsweredByKingCapture) {
  struct Case {
    const char* fen;
    int from, to;
    const char* what;
  };
  const Case cases[] = {
      {"7k/8/5p2/4p3/4K3/8/8/8 w - - 0 1", 28, 36, "king takes a defended pawn"},
      {"7k/3p4/8/8/1b6/8/3R4/4K3 w - - 0 1", 11, 51, "pinned rook takes a pawn"},
  };
  for (const Case& c : cases) {
    for (const bool black : {false, true}) {
      const std::string fen = black ? mirror_fen(c.fen) : c.fen;
      const int from = black ? c.from ^ 56 : c.from, to = black ? c.to ^ 56 : c.to;
      const uint8_t ply = 3;

      Bitboard b = board_from_fen(fen);
      const int32_t s = static_score(b);
      EXPECT_EQ(run(b, -WIDE, WIDE, ply, false, fen).score, s) << fen << ": " << c.what;

      const Move m = find_capture(b, from, to);
      MoveUndo undo;
      black ? make_move<BLACK>(b, m, undo) : make_move<WHITE>(b, m, undo);
      const int32_t child_static = static_score(b);
      const int32_t mate = 1000000 - 1000 * (ply + 1);
      EXPECT_EQ(run(b, -WIDE, WIDE, uint8_t(ply + 1), false, fen).score, black ? mate : -mate) << fen << ": " << c.what;
      // The child's own cutoff comes first: black stands pat at s <= alpha, white at s >= beta.
      const int32_t alpha = black ? child_static - WIDE : child_static, beta = black ? child_static : child_static + WIDE;
      EXPECT_EQ(run(b, alpha, beta, uint8_t(ply + 1), false, fen).score, child_static) << fen << ": " << c.what;
    }
  }
}

class QuiescenceLines : public Quiescence {
 protected:
  // The moves of the path to the node, as the search above would have recorded them.
  void set_path(uint8_t ply) {
    for (uint8_t i = 0; i < ply; ++i) engine.search.pv_lines.current_line.moves[i] = make_move_word(0, MOVE_QUIET, i, i + 8, PAWN);
    engine.search.pv_lines.best_line.length = 99;
    engine.search.pv_lines.best_line.score_move = 12345;
  }
  void expect_path(uint8_t ply, const std::string& where) {
    for (uint8_t i = 0; i < ply; ++i)
      EXPECT_EQ(engine.search.pv_lines.best_line.moves[i], make_move_word(0, MOVE_QUIET, i, i + 8, PAWN)) << where << " move " << int(i);
  }
};

// A stand pat that improves the window and holds publishes the path to the node with the
// static score.
TEST_F(QuiescenceLines, StandPatPublishesThePathWithTheStaticScore) {
  const std::string fen = "7k/8/8/8/8/8/P7/7K w - - 0 1";
  for (const bool black : {false, true}) {
    const std::string f = black ? mirror_fen(fen) : fen;
    for (const uint8_t ply : {uint8_t(1), uint8_t(3), uint8_t(6)}) {
      Bitboard b = board_from_fen(f);
      const int32_t s = static_score(b);
      set_path(ply);
      EXPECT_EQ(run(b, s - 50, s + 50, ply, true, f).score, s) << f;
      EXPECT_EQ(engine.search.pv_lines.best_line.length, ply) << f;
      EXPECT_EQ(engine.search.pv_lines.best_line.score_move, s) << f;
      expect_path(ply, f + " ply " + std::to_string(ply));
    }
  }
}

// A capture that does better than the stand pat publishes the path, the capture and the
// score of the quiet position it leads to.
TEST_F(QuiescenceLines, ImprovingCapturePublishesPathPlusCapture) {
  const std::string fen = "7k/8/8/1p6/3N4/8/8/7K w - - 0 1";
  for (const bool black : {false, true}) {
    const std::string f = black ? mirror_fen(fen) : fen;
    const uint8_t ply = 2;
    Bitboard b = board_from_fen(f);
    const int32_t s = static_score(b);
    const Move capture = find_capture(b, black ? 27 ^ 56 : 27, black ? 33 ^ 56 : 33);
    Bitboard after = b;
    MoveUndo undo;
    black ? make_move<BLACK>(after, capture, undo) : make_move<WHITE>(after, capture, undo);
    const int32_t expected = static_score(after);

    set_path(ply);
    EXPECT_EQ(run(b, s - 1000, s + 1000, ply, true, f).score, expected) << f;
    EXPECT_EQ(engine.search.pv_lines.best_line.length, ply + 1) << f;
    EXPECT_EQ(engine.search.pv_lines.best_line.moves[ply], capture) << f;
    EXPECT_EQ(engine.search.pv_lines.best_line.score_move, expected) << f;
    expect_path(ply, f);
  }
}

}  // namespace
}  // namespace valmo
