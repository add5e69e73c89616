// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Capture and quiet generation: the exact order of the entries (move replay, ordering and the
// perft tool all depend on it), their encoding and scores, castling conditions, en passant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board_fixture.h"
#include "rules.h"
#include "board/fen.h"
#include "uci/position.h"

namespace valmo {
namespace {

// A board from a FEN or from a whole "position" command. Positions the position command would
// refuse (a king that can be taken) are read without the sanity check when `raw` is set.
Bitboard setup(const std::string& text, bool raw = false) {
  // Matches only at the start of the text. With a command, the en-passant state comes from moves
  // really played and not from a FEN field.
  if (text.rfind("position", 0) == 0) {
    Bitboard b;
    clear_board(b);
    set_position(b, text.c_str(), text.size());
    return b;
  }
  Bitboard b = testing::read_board(text);
  if (!raw) {
    // A refused position fails the test here, but the board is still returned and the test goes
    // on.
    EXPECT_TRUE(make_position_usable(b)) << text;
  }
  return b;
}

// Captures and promotions fill entries 0 to capture_count - 1 and the quiet moves follow up to
// move_count; the tests cut the list at that boundary.
MoveList generate(const Bitboard& b) {
  MoveList list;
  generate_all(list, b);
  return list;
}

std::string squares(Move m) {
  // The low three bits of a square are the file and the next three the rank: 12 gives file 4 and
  // rank 1, which is e2.
  const unsigned f = move_from(m), t = move_to(m);
  return {char('a' + (f & 7)), char('1' + (f >> 3)), char('a' + (t & 7)), char('1' + (t >> 3))};
}

// "b7a8:25x4=25": squares, kind when not quiet, captured type when not 0, score where it means
// something (every capture-generation entry and the two castlings).
std::string describe(const MoveList& l, int i) {
  const Move m = l.moves[i];
  std::string s = squares(m);
  if (move_kind(m) != MOVE_QUIET) s += ":" + std::to_string(move_kind(m));
  if (move_captured(m)) s += "x" + std::to_string(move_captured(m));
  // The scores of plain quiet moves are left out, so these tests put no demand on them. In
  // "a1a8:2x4=36" the kind is 2, the victim type 4 and the score 10 * 4 - 4 = 36.
  const bool scored = i < l.capture_count || move_kind(m) == MOVE_CASTLING_LONG || move_kind(m) == MOVE_CASTLING_SHORT;
  if (scored) s += "=" + std::to_string(l.scores[i]);
  return s;
}

// The end is not included, and an empty range gives "", which is how a row says that there are no
// captures.
std::string entries(const MoveList& l, int begin, int end) {
  std::string s;
  for (int i = begin; i < end; ++i) s += (s.empty() ? "" : " ") + describe(l, i);
  return s;
}

TEST(Generation, EntriesInOrder) {
  struct Case {
    const char* what;
    const char* position;
    const char* captures;  // entries 0 .. capture_count - 1
    const char* quiet;     // the rest; nullptr when not of interest
  };
  // Within a ray or a set of steps the targets come in ascending square number, so a ray running
  // west starts at its far end: d1a1 d1b1 d1c1. The same order puts a black double step first
  // (a7a5 before a7a6) and a white one second. Promotions and en passant score their kind, so en
  // passant has 5 and not 10 * 1 - 1 = 9.
  const Case cases[] = {
      {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "",
       "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4"},
      {"black after e2e4: double step before single step", "position startpos moves e2e4", "",
       "b8a6 b8c6 g8f6 g8h6 a7a5 a7a6 b7b5 b7b6 c7c5 c7c6 d7d5 d7d6 e7e5 e7e6 f7f5 f7f6 g7g5 g7g6 h7h5 h7h6"},
      {"white pieces: king, queen, rook, bishop, knight, pawn; rays N W S E NE NW SW SE",
       "k7/8/8/8/8/8/6P1/3QKBNR w - -", "",
       "e1d2 e1e2 e1f2 d1d2 d1d3 d1d4 d1d5 d1d6 d1d7 d1d8 d1a1 d1b1 d1c1 d1e2 d1f3 d1g4 d1h5 d1c2 d1b3 d1a4 "
       "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 f1e2 f1d3 f1c4 f1b5 f1a6 g1e2 g1f3 g1h3 g2g3 g2g4"},
      {"black pieces: each ray in ascending square order", "3qkbnr/6p1/8/8/8/8/8/K7 b - -", "",
       "e8d7 e8e7 e8f7 d8a8 d8b8 d8c8 d8d1 d8d2 d8d3 d8d4 d8d5 d8d6 d8d7 d8a5 d8b6 d8c7 d8h4 d8g5 d8f6 d8e7 "
       "h8h1 h8h2 h8h3 h8h4 h8h5 h8h6 h8h7 f8a3 f8b4 f8c5 f8d6 f8e7 g8f6 g8h6 g8e7 g7g5 g7g6"},
      {"castling after the king steps, long first, then the rooks", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
       "a1a8:2x4=36 h1h8:2x4=36",
       "e1d1 e1f1 e1d2 e1e2 e1f2 e1c1:3=3 e1g1:4=4 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1b1 a1c1 a1d1 "
       "h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1f1 h1g1"},
      {"promotions by step and by capture, queen rook bishop knight", "r1n1k3/1P6/8/8/8/8/8/4K3 w - -",
       "b7b8:15=15 b7b8:14=14 b7b8:13=13 b7b8:12=12 b7a8:25x4=25 b7a8:24x4=24 b7a8:23x4=23 b7a8:22x4=22 "
       "b7c8:25x2=25 b7c8:24x2=24 b7c8:23x2=23 b7c8:22x2=22",
       "e1d1 e1f1 e1d2 e1e2 e1f2"},
      {"promotion square occupied: only the captures", "rnn1k3/1P6/8/8/8/8/8/4K3 w - -",
       "b7a8:25x4=25 b7a8:24x4=24 b7a8:23x4=23 b7a8:22x4=22 b7c8:25x2=25 b7c8:24x2=24 b7c8:23x2=23 b7c8:22x2=22",
       "e1d1 e1f1 e1d2 e1e2 e1f2"},
      {"black promotions", "4k3/8/8/8/8/8/1p6/R1N1K3 b - -",
       "b2b1:15=15 b2b1:14=14 b2b1:13=13 b2b1:12=12 b2a1:25x4=25 b2a1:24x4=24 b2a1:23x4=23 b2a1:22x4=22 "
       "b2c1:25x2=25 b2c1:24x2=24 b2c1:23x2=23 b2c1:22x2=22",
       "e8d7 e8e7 e8f7 e8d8 e8f8"},
      {"a pawn on the seventh rank has no quiet step", "k7/4P3/8/8/8/8/8/4K3 w - -",
       "e7e8:15=15 e7e8:14=14 e7e8:13=13 e7e8:12=12", "e1d1 e1f1 e1d2 e1e2 e1f2"},
      {"en passant after d7d5", "position fen 4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1 moves d7d5", "e5d6:5x1=5",
       "e1d1 e1f1 e1d2 e1e2 e1f2 e5e6"},
      {"en passant gone one move later", "position fen 4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1 moves d7d5 e1d1 e8e7", "",
       "d1c1 d1e1 d1c2 d1d2 d1e2 e5e6"},
      {"en passant towards file b", "4k3/8/8/Pp6/8/8/8/4K3 w - b6", "a5b6:5x1=5", "e1d1 e1f1 e1d2 e1e2 e1f2 a5a6"},
      {"a pawn on file h does not take towards file a", "4k3/8/8/p6P/8/8/8/4K3 w - a6", "",
       "e1d1 e1f1 e1d2 e1e2 e1f2 h5h6"},
      {"two pawns take en passant, lower square first", "4k3/8/8/2PpP3/8/8/8/4K3 w - d6", "c5d6:5x1=5 e5d6:5x1=5",
       "e1d1 e1f1 e1d2 e1e2 e1f2 c5c6 e5e6"},
      {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "e4d3:5x1=5", "e8d7 e8e7 e8f7 e8d8 e8f8 e4e3"},
      {"scores 10 x victim - attacker, pieces in order pawn knight bishop rook queen king",
       "7k/8/3b3p/1r1q1n1p/n3PB2/2N3n1/7p/R2Q2K1 w - -",
       "e4d5:2x5=49 e4f5:2x2=19 c3a4:2x2=18 c3b5:2x4=38 c3d5:2x5=48 f4h6:2x1=7 f4d6:2x3=27 f4g3:2x2=17 "
       "a1a4:2x2=16 d1d5:2x5=45 d1h5:2x1=5 d1a4:2x2=15 g1h2:2x1=4",
       nullptr},
      {"black captures", "4k3/8/8/4p3/3Q1N2/8/8/4K3 b - -", "e5d4:2x5=49 e5f4:2x2=19", nullptr},
      {"a rook stops at its own piece", "4k3/8/8/q7/8/P7/8/R3K3 w - -", "", nullptr},
      {"the same rook with the file open", "4k3/8/8/q7/8/8/8/R3K3 w - -", "a1a5:2x5=46", nullptr},
  };
  for (const Case& c : cases) {
    const Bitboard b = setup(c.position);
    const MoveList l = generate(b);
    // Comparing one string checks order, squares, kinds, victims and scores together, and a
    // failure shows the whole list.
    EXPECT_EQ(entries(l, 0, l.capture_count), c.captures) << c.what;
    if (c.quiet) {
      EXPECT_EQ(entries(l, l.capture_count, l.move_count), c.quiet) << c.what;
    }
  }
}

TEST(Generation, StartPositionCounts) {
  const Bitboard b = setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  MoveList l;
  generate_captures_white(l, b);
  EXPECT_EQ(l.capture_count, 0);
  EXPECT_EQ(l.move_count, 0);
  generate_quiet_white(l, b);
  EXPECT_EQ(l.capture_count, 0);
  EXPECT_EQ(l.move_count, 20);
  // Quiet generation appends after whatever capture generation left.
  const Bitboard k = setup("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // The list still holds the 20 moves of the start position. Capture generation begins it afresh,
  // which is why both counts drop to 2 instead of growing.
  generate_captures_white(l, k);
  EXPECT_EQ(l.capture_count, 2);
  EXPECT_EQ(l.move_count, 2);
  generate_quiet_white(l, k);
  EXPECT_EQ(l.capture_count, 2);
  // The 2 captures plus 24 quiet entries: 5 king steps, 2 castlings, 9 moves of the a1 rook and 8
  // of the h1 rook.
  EXPECT_EQ(l.move_count, 26);
}

TEST(Generation, CapturesAKingLikeAnyPiece) {
  // Read raw because the black king can be taken with white to move. The king is type 6 and the
  // knight type 2, so the score is 10 * 6 - 2 = 58.
  const Bitboard b = setup("7k/8/6N1/8/8/8/8/4K3 w - -", true);
  MoveList l;
  generate_captures_white(l, b);
  EXPECT_EQ(entries(l, 0, l.capture_count), "g6h8:2x6=58");
}

// The en-passant target is trusted as given; a pawn on the edge file still never takes across
// the board edge to the far file, whatever square the board names.
TEST(Generation, EnPassantNeverWrapsAcrossTheBoardEdge) {
  // Each target is where plain square arithmetic would land after running off the edge. A pawn on
  // h5 is on square 39, and the diagonal step of 9 gives 48, which is a7; from a5, 32 + 7 = 39 is
  // h5. The black rows do the same downwards: 24 - 9 = 15 is h2 and 31 - 7 = 24 is a4.
  const char* const fens[] = {
      "4k3/8/8/7P/8/8/8/4K3 w - a7",
      "4k3/8/8/P7/8/8/8/4K3 w - h5",
      "4k3/8/8/8/p7/8/8/4K3 b - h2",
      "4k3/8/8/8/7p/8/8/4K3 b - a4",
  };
  for (const char* fen : fens) {
    // Raw leaves out make_position_usable, so the target reaches the generator as the FEN reader
    // gave it.
    const Bitboard b = setup(fen, true);
    const MoveList l = generate(b);
    EXPECT_EQ(entries(l, 0, l.capture_count), "") << fen;
  }
}

// A kind the quiescence search hides from the enemy set is neither taken nor looked through.
TEST(Generation, PiecesHiddenFromTheEnemySetBlockWithoutBeingTaken) {
  Bitboard b = setup("4k3/r7/8/q7/8/8/8/R3K3 w - -");
  MoveList l;
  generate_captures_white(l, b);
  EXPECT_EQ(entries(l, 0, l.capture_count), "a1a5:2x5=46");
  // The queen leaves the enemy set but stays in all_piece. The ray from a1 must therefore still
  // end at a5: the queen is no target, and the rook on a7 behind it must not appear as a capture.
  b.all_black_piece ^= b.black_piece[QUEEN];
  generate_captures_white(l, b);
  EXPECT_EQ(entries(l, 0, l.capture_count), "");
}

TEST(Generation, CastlingConditions) {
  struct Case {
    const char* what;
    const char* fen;
    const char* castlings;
  };
  // The squares the king stands on, crosses and lands on must be free of attack, while b1 or b8
  // only has to be empty. A black rook on b8 looking down at b1 leaves e1c1 in the list, but a
  // knight of either colour standing on b1 removes it.
  const Case cases[] = {
      {"both", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1:3=3 e1g1:4=4"},
      {"bishop attacks f1", "r3k2r/8/8/1b6/8/8/8/R3K2R w KQkq -", "e1c1:3=3"},
      {"pawn attacks g1", "r3k2r/8/8/8/8/8/7p/R3K2R w KQkq -", "e1c1:3=3"},
      {"rook attacks d1", "3rk2r/8/8/8/8/8/8/R3K2R w KQk -", "e1g1:4=4"},
      {"knight attacks c1", "r3k2r/8/8/8/8/1n6/8/R3K2R w KQkq -", "e1g1:4=4"},
      {"b1 attacked does not matter", "1r2k2r/8/8/8/8/8/8/R3K2R w KQk -", "e1c1:3=3 e1g1:4=4"},
      {"black piece on b1", "r3k2r/8/8/8/8/8/8/Rn2K2R w KQkq -", "e1g1:4=4"},
      {"white piece on b1", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", "e1g1:4=4"},
      {"piece on f1", "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq -", "e1c1:3=3"},
      {"piece on g1", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq -", "e1c1:3=3"},
      {"king in check", "r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq -", ""},
      {"rights gone", "r3k2r/8/8/8/8/8/8/R3K2R w kq -", ""},
      {"only the queen-side right", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "e1c1:3=3"},
      {"black both", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8:3=3 e8g8:4=4"},
      {"black: bishop attacks f8", "r3k2r/8/8/8/1B6/8/8/R3K2R b KQkq -", "e8c8:3=3"},
      {"black: rook attacks d8 from below", "r3k2r/8/8/8/8/8/8/3RK2R b Kkq -", "e8g8:4=4"},
      {"black: b8 attacked does not matter", "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq -", "e8c8:3=3 e8g8:4=4"},
      {"black: piece on b8", "rN2k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8:4=4"},
      {"black: pawn attacks e8", "r3k2r/3P4/8/8/8/8/8/R3K2R b KQkq -", ""},
  };
  for (const Case& c : cases) {
    const Bitboard b = setup(c.fen);
    const MoveList l = generate(b);
    std::string found;
    for (int i = 0; i < l.move_count; ++i) {
      const Move m = l.moves[i];
      if (move_kind(m) != MOVE_CASTLING_LONG && move_kind(m) != MOVE_CASTLING_SHORT) continue;
      // Castlings belong to the quiet part although they carry a score.
      EXPECT_GE(i, l.capture_count) << c.what;
      EXPECT_EQ(move_piece(m), unsigned(KING)) << c.what;
      EXPECT_EQ(move_captured(m), 0u) << c.what;
      found += (found.empty() ? "" : " ") + describe(l, i);
    }
    // Comparing the collected text catches a castling that is missing, one too many, or a short
    // one listed before the long one.
    EXPECT_EQ(found, c.castlings) << c.what;
  }
}

// Every entry agrees with the board it was generated from: the piece and victim fields, the
// kind's place in the list, the score, and the grouping of the four promotions.
void check_entries(const Bitboard& b, const MoveList& l, const std::string& where) {
  // Own and enemy tables are picked once by the side to move, so the checks below read the same
  // for both colours.
  const bool white = b.colour_move;
  const uint8_t* own = white ? b.white_name_from_coord : b.black_name_from_coord;
  const uint8_t* enemy = white ? b.black_name_from_coord : b.white_name_from_coord;
  std::set<Move> seen;
  for (int i = 0; i < l.move_count; ++i) {
    const Move m = l.moves[i];
    const unsigned kind = move_kind(m), from = move_from(m), to = move_to(m), piece = move_piece(m);
    const unsigned victim = move_captured(m);
    SCOPED_TRACE(where + " entry " + describe(l, i));
    // The whole move word is compared, so the four promotions of one pawn step count as different
    // moves through their kind.
    ASSERT_TRUE(seen.insert(m).second) << "listed twice";
    // The fields of a move must fit in bits 0 to 26.
    EXPECT_EQ((m >> 27), 0u);
    EXPECT_EQ(piece, own[from]);
    const bool capture_part = i < l.capture_count;
    switch (kind) {
      case MOVE_QUIET:
        EXPECT_FALSE(capture_part);
        EXPECT_EQ(victim, 0u);
        EXPECT_FALSE(b.all_piece & square_bit[to]);
        break;
      case MOVE_CASTLING_LONG:
      case MOVE_CASTLING_SHORT:
        EXPECT_FALSE(capture_part);
        EXPECT_EQ(piece, unsigned(KING));
        EXPECT_EQ(l.scores[i], int32_t(kind));
        break;
      case MOVE_CAPTURE:
        EXPECT_TRUE(capture_part);
        EXPECT_NE(victim, 0u);
        EXPECT_EQ(victim, enemy[to]);
        // The unsigned difference cannot go below zero: even a king taking a pawn gives 10 * 1 - 6
        // = 4.
        EXPECT_EQ(l.scores[i], int32_t(10 * victim - piece));
        break;
      case MOVE_TAKING_PASSAGE:
        EXPECT_TRUE(capture_part);
        EXPECT_EQ(piece, unsigned(PAWN));
        EXPECT_EQ(victim, unsigned(PAWN));
        // The pawn taken stands behind the target square as the mover sees it: for white taking on
        // d6, square 43, it is on d5, square 35. The target itself must be empty.
        EXPECT_EQ(enemy[white ? to - 8 : to + 8], PAWN);
        EXPECT_FALSE(b.all_piece & square_bit[to]);
        EXPECT_EQ(l.scores[i], 5);
        break;
      case MOVE_PROMOTION_N: case MOVE_PROMOTION_B: case MOVE_PROMOTION_R: case MOVE_PROMOTION_Q:
      case MOVE_CAPTURE_PROMOTION_N: case MOVE_CAPTURE_PROMOTION_B:
      case MOVE_CAPTURE_PROMOTION_R: case MOVE_CAPTURE_PROMOTION_Q:
        EXPECT_TRUE(capture_part);
        EXPECT_EQ(piece, unsigned(PAWN));
        EXPECT_EQ(to >> 3, white ? 7u : 0u);
        // Capturing promotions have the higher kinds, 22 to 25 against 12 to 15, so one comparison
        // tells whether a victim is due.
        EXPECT_EQ(victim, kind >= MOVE_CAPTURE_PROMOTION_N ? unsigned(enemy[to]) : 0u);
        EXPECT_EQ(kind >= MOVE_CAPTURE_PROMOTION_N, victim != 0);
        EXPECT_EQ(l.scores[i], int32_t(kind));
        if (kind == MOVE_PROMOTION_Q || kind == MOVE_CAPTURE_PROMOTION_Q) {
          // The queen entry opens a group of four. The group must fit in the capture part before
          // the next three entries are read.
          ASSERT_LE(i + 4, int(l.capture_count));
          for (int k = 1; k < 4; ++k) {
            EXPECT_EQ(move_from(l.moves[i + k]), from);
            EXPECT_EQ(move_to(l.moves[i + k]), to);
            // Kinds go down by one from the queen: 25, 24, 23, 22 for rook, bishop and knight
            // after it.
            EXPECT_EQ(move_kind(l.moves[i + k]), kind - k);
          }
        }
        break;
      default:
        ADD_FAILURE() << "unknown kind " << kind;
    }
  }
}

template <Side S>
void walk_entries(Bitboard& b, int depth, const std::string& where) {
  const MoveList l = generate(b);
  check_entries(b, l, where);
  // The depth is tested after the entries, so positions at the last level are checked too, just
  // not walked further.
  if (depth == 0 || ::testing::Test::HasFatalFailure()) return;
  for (int i = 0; i < l.move_count; ++i) {
    const uint8_t index = uint8_t(i);
    MoveUndo undo;
    if constexpr (S == WHITE) make_move_white(b, index, undo, l.moves);
    else make_move_black(b, index, undo, l.moves);
    // Moves that leave the mover's king attacked are listed and checked as entries, but the
    // positions they lead to are not visited.
    if (!king_attacked<S>(b)) walk_entries<opposite(S)>(b, depth - 1, where + " " + describe(l, i));
    if constexpr (S == WHITE) unmake_move_white(b, index, undo, l.moves);
    else unmake_move_black(b, index, undo, l.moves);
  }
}

TEST(Generation, EveryEntryAgreesWithTheBoardOverATreeWalk) {
  for (const char* fen : testing::WALK_POSITIONS) {
    Bitboard b = setup(fen);
    if (b.colour_move) walk_entries<WHITE>(b, 2, fen);
    else walk_entries<BLACK>(b, 2, fen);
  }
}

// The legal subset of the generated moves against a plain rules implementation that shares no
// code with the engine, walked in step with it.
template <Side S>
void walk_against_rules(Bitboard& b, const testing::rules::Position& pos, int depth, const std::string& where) {
  const MoveList l = generate(b);
  std::vector<std::string> legal;
  // Runs in step with legal: the text is what the rules implementation understands, and the index
  // finds the engine's move again for the second loop.
  std::vector<int> legal_index;
  for (int i = 0; i < l.move_count; ++i) {
    const uint8_t index = uint8_t(i);
    MoveUndo undo;
    make_move<S>(b, l.moves[index], undo);
    if (!king_attacked<S>(b)) {
      legal.push_back(testing::text_of(l.moves[i]));
      legal_index.push_back(i);
    }
    unmake_move<S>(b, l.moves[index], undo);
  }
  std::vector<std::string> expected = testing::rules::legal_moves(pos);
  // A copy is sorted because legal has to keep its pairing with legal_index. Sorting both sides
  // drops the order, which the two generators need not share, while a missing, extra or doubled
  // move still makes the lists differ.
  std::vector<std::string> sorted = legal;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(sorted, expected) << where;
  if (depth == 0) return;
  // The second loop starts only once the lists agree, so each move replayed here is known to both
  // sides. The rules position is copied for each move, while the engine's board is made and
  // unmade.
  for (size_t k = 0; k < legal.size(); ++k) {
    testing::rules::Position next = pos;
    ASSERT_TRUE(testing::rules::play(next, legal[k]));
    MoveUndo undo;
    const Move m = l.moves[legal_index[k]];
    make_move<S>(b, m, undo);
    walk_against_rules<opposite(S)>(b, next, depth - 1, where + " " + legal[k]);
    unmake_move<S>(b, m, undo);
    // Checked after unmake, so the board is back in this node's position even when the walk is
    // given up.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(Generation, LegalMovesMatchAnIndependentRulesImplementation) {
  for (const char* fen : testing::WALK_POSITIONS) {
    Bitboard b = setup(fen);
    const auto pos = testing::rules::Position::from_fen(fen);
    ASSERT_TRUE(pos.has_value()) << fen;
    if (b.colour_move) walk_against_rules<WHITE>(b, *pos, 2, fen);
    else walk_against_rules<BLACK>(b, *pos, 2, fen);
  }
}

}  // namespace
}  // namespace valmo
