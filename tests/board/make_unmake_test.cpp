// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Make and unmake: the position a move leads to, field by field, and the exact return to the
// position before it, over hand-picked moves and over every move of several tree walks.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/bitops.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "board_fixture.h"
#include "rules.h"
#include "uci/position.h"

namespace valmo {
namespace {

using testing::differences;
using testing::text_of;
using testing::WALK_POSITIONS;

// The FEN reader alone, so that a right can be given without its rook (make trusts the rights),
// then the fields the search driver and the key computation would set.
Bitboard setup(const std::string& fen) {
  Bitboard b = testing::board_from_fen(fen);
  // The key is worked out once here and then only carried along: the tests demand that make and
  // unmake leave it as it was.
  compute_hash_key(b);
  // A recognisable nonzero pattern makes a stray write visible: walk compares the word after make,
  // and same() compares it again after unmake.
  b.capture_targets_saved = 0x5A5A5A5A5A5A5A5AULL;  // neither make nor unmake may touch it
  return b;
}

// What must hold between any two operations: the sets agree with each other and with the
// per-square tables, and the material fields with the pieces.
std::string inconsistencies(const Bitboard& b) {
  std::ostringstream out;
  uint64_t white = 0, black = 0;
  // The unions grow as the loop runs, so each set is tested against the types before it: a square
  // held by types 2 and 5 is reported at type 5.
  for (int t = 1; t <= 6; ++t) {
    if (white & b.white_piece[t]) out << "white sets overlap at type " << t << "\n";
    if (black & b.black_piece[t]) out << "black sets overlap at type " << t << "\n";
    white |= b.white_piece[t];
    black |= b.black_piece[t];
  }
  // Index 0 means "no piece" in the per-square tables, so the sets at 0 must stay empty; the loop
  // above starts at 1 and would not notice a bit there.
  if (b.white_piece[0] || b.black_piece[0]) out << "piece set 0 not empty\n";
  if (white != b.all_white_piece) out << "all_white_piece is not the union\n";
  if (black != b.all_black_piece) out << "all_black_piece is not the union\n";
  if (white & black) out << "colour sets overlap\n";
  if (b.all_piece != (white | black)) out << "all_piece is not the union\n";
  for (int s = 0; s < 64; ++s) {
    // A nonzero table entry needs its bit in the set of that type, and a zero entry needs the
    // square free of that colour. The test against 6 comes first because the entry is then used as
    // an index into the seven piece sets.
    const unsigned wt = b.white_name_from_coord[s], bt = b.black_name_from_coord[s];
    if (wt > 6 || (wt ? !(b.white_piece[wt] & square_bit[s]) : (white & square_bit[s]) != 0))
      out << "white table wrong at " << s << "\n";
    if (bt > 6 || (bt ? !(b.black_piece[bt] & square_bit[s]) : (black & square_bit[s]) != 0))
      out << "black table wrong at " << s << "\n";
  }
  // The recount runs on a copy, so the material totals kept up by make can be held against totals
  // computed from scratch.
  Bitboard recount = b;
  compute_material(recount);
  if (recount.value_white_material != b.value_white_material) out << "white material " << b.value_white_material
                                                                   << " should be " << recount.value_white_material << "\n";
  if (recount.value_black_material != b.value_black_material) out << "black material " << b.value_black_material
                                                                   << " should be " << recount.value_black_material << "\n";
  return out.str();
}

// The caller has to keep the returned list until the move is unmade, because make_move_white,
// make_move_black and their unmake counterparts take an index into its moves array.
MoveList generate(const Bitboard& b) {
  MoveList l;
  generate_all(l, b);
  return l;
}

// The generated entry with this text ("e7e8q" for a promotion), looked up by its fields.
int find_entry(const MoveList& l, const std::string& text) {
  for (int i = 0; i < l.move_count; ++i)
    if (text_of(l.moves[i]) == text) return i;
  // The table test asserts on this -1 before narrowing the result to uint8_t, where it would turn
  // into 255.
  return -1;
}

// Reports each field by itself, where undo_matches gives only a yes or no. The side to move is
// also in the record but is not compared here; the start position test below pins it.
void undo_equals_before(const MoveUndo& u, const Bitboard& before, const std::string& where) {
  EXPECT_EQ(u.taking_passage_yes, before.taking_passage_yes) << where;
  EXPECT_EQ(u.taking_passage_x, before.taking_passage_x) << where;
  EXPECT_EQ(u.taking_passage_y, before.taking_passage_y) << where;
  EXPECT_EQ(u.castling_Q, before.castling_Q) << where;
  EXPECT_EQ(u.castling_K, before.castling_K) << where;
  EXPECT_EQ(u.castling_q, before.castling_q) << where;
  EXPECT_EQ(u.castling_k, before.castling_k) << where;
}

// Each row is played from one FEN and compared with the board read from the other, so make's
// step-by-step updates are checked against fields built afresh. The move is then taken back and
// the board compared with the copy saved before it.
TEST(MakeMove, GivesTheExpectedPositionAndUnmakeRestoresIt) {
  struct Case {
    const char* what;
    const char* before;
    const char* move;
    const char* after;  // the en-passant file and rank keep their old values where this says "-"
    // Signed changes in the material totals. A pawn counts 100 and a queen 1200, so promoting to a
    // queen gives 1200 - 100 = 1100, while a rook taken on the way costs the other side 600.
    int white_material_change, black_material_change;
  };
  const char* const castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
  const char* const castle_black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -";
  // Several rows pin when a castling right goes. Taking a rook on h8 clears k, but taking a knight
  // there leaves the right standing, so the captured type matters and not just the corner. A
  // promotion that captures the rook on a8 clears q, while one that captures on c8 keeps it.
  const Case cases[] = {
      {"double step", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 0, 0},
      {"single step", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e3",
       "rnbqkbnr/pppppppp/8/8/8/4P3/PPPP1PPP/RNBQKBNR b KQkq -", 0, 0},
      {"single step clears the en-passant flag only", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
       "d2d3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/3P4/PPP2PPP/RNBQKBNR b KQkq -", 0, 0},
      {"black double step", "4k3/3p4/8/8/8/8/8/4K3 b - -", "d7d5", "4k3/8/8/3p4/8/8/8/4K3 w - d6", 0, 0},
      {"white short castling", castle, "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq -", 0, 0},
      {"white long castling", castle, "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R b kq -", 0, 0},
      {"black short castling", castle_black, "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ -", 0, 0},
      {"black long castling", castle_black, "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ -", 0, 0},
      {"king step clears both rights", castle, "e1f1", "r3k2r/8/8/8/8/8/8/R4K1R b kq -", 0, 0},
      {"rook leaving a1", castle, "a1b1", "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq -", 0, 0},
      {"rook leaving h1", castle, "h1g1", "r3k2r/8/8/8/8/8/8/R3K1R1 b Qkq -", 0, 0},
      {"black rook leaving h8", castle_black, "h8g8", "r3k1r1/8/8/8/8/8/8/R3K2R w KQq -", 0, 0},
      {"rook takes rook in the corner", castle, "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk -", 0, -600},
      {"black rook takes rook in the corner", castle_black, "h8h1", "r3k3/8/8/8/8/8/8/R3K2r w Qq -", -600, 0},
      {"bishop takes rook on h8", "r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq -", "b2h8", "r3k2B/8/8/8/8/8/8/R3K2R b KQq -",
       0, -600},
      {"bishop takes knight on h8: the right stays", "r3k2n/8/8/8/8/8/1B6/R3K2R w KQkq -", "b2h8",
       "r3k2B/8/8/8/8/8/8/R3K2R b KQkq -", 0, -400},
      {"black knight takes rook on a1", "4k3/8/8/8/8/1n6/8/R3K2R b KQ -", "b3a1", "4k3/8/8/8/8/8/8/n3K2R w K -",
       -600, 0},
      {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - -", 0, -100},
      {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3", "e4d3", "4k3/8/8/8/8/3p4/8/4K3 w - -", -100, 0},
      {"promotion to queen", "k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "k3Q3/8/8/8/8/8/8/4K3 b - -", 1100, 0},
      {"promotion to rook", "k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8r", "k3R3/8/8/8/8/8/8/4K3 b - -", 500, 0},
      {"promotion to bishop", "k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8b", "k3B3/8/8/8/8/8/8/4K3 b - -", 300, 0},
      {"promotion to knight", "k7/4P3/8/8/8/8/8/4K3 w - -", "e7e8n", "k3N3/8/8/8/8/8/8/4K3 b - -", 300, 0},
      {"capture on a8 with promotion to knight", "r1n1k3/1P6/8/8/8/8/8/4K3 w q -", "b7a8n",
       "N1n1k3/8/8/8/8/8/8/4K3 b - -", 300, -600},
      {"capture on c8 with promotion to queen", "r1n1k3/1P6/8/8/8/8/8/4K3 w q -", "b7c8q",
       "r1Q1k3/8/8/8/8/8/8/4K3 b q -", 1100, -400},
      {"black promotion", "4k3/8/8/8/8/8/6p1/4K3 b - -", "g2g1n", "4k3/8/8/8/8/8/8/4K1n1 w - -", 0, 300},
      {"black capture on h1 with promotion", "4k3/8/8/8/8/8/6p1/4K2R b K -", "g2h1q", "4k3/8/8/8/8/8/8/4K2q w - -",
       -600, 1100},
      {"knight takes queen", "4k3/8/8/8/3q4/5N2/8/4K3 w - -", "f3d4", "4k3/8/8/8/3N4/8/8/4K3 b - -", 0, -1200},
      {"king takes pawn", "4k3/8/8/8/8/8/3p4/4K3 w - -", "e1d2", "4k3/8/8/8/8/8/3K4/8 b - -", 0, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.move);
    Bitboard b = setup(c.before);
    const Bitboard before = b;
    MoveList l = generate(b);
    const int found = find_entry(l, c.move);
    ASSERT_GE(found, 0);
    const uint8_t index = uint8_t(found);
    MoveUndo undo;
    // The saved copy decides the side, here and for unmake, because make flips b.colour_move.
    if (before.colour_move) make_move_white(b, index, undo, l.moves);
    else make_move_black(b, index, undo, l.moves);

    Bitboard expected = setup(c.after);
    expected.hash_key = before.hash_key;  // make leaves the key to its caller
    // Make clears only the en-passant flag and leaves the old file and rank behind. After d2d3 in
    // the row that starts with e6, the flag is 0 but the file is still 4 and the rank 5, so the
    // expected board takes over those leftovers.
    if (!expected.taking_passage_yes) {
      expected.taking_passage_x = before.taking_passage_x;
      expected.taking_passage_y = before.taking_passage_y;
    }
    EXPECT_EQ(differences(b, expected), "");
    // The casts to int let a loss come out as a negative number instead of wrapping round.
    EXPECT_EQ(int(b.value_white_material) - int(before.value_white_material), c.white_material_change);
    EXPECT_EQ(int(b.value_black_material) - int(before.value_black_material), c.black_material_change);
    undo_equals_before(undo, before, c.what);

    if (before.colour_move) unmake_move_white(b, index, undo, l.moves);
    else unmake_move_black(b, index, undo, l.moves);
    // The leftover en-passant file and rank must come back too, not just the flag.
    EXPECT_EQ(differences(b, before), "");
  }
}

TEST(MakeMove, UndoAfterE2E4FromTheStartCommand) {
  Bitboard b;
  clear_board(b);
  const std::string command = "position startpos";
  set_position(b, command.c_str(), command.size());
  MoveList l = generate(b);
  const uint8_t index = uint8_t(find_entry(l, "e2e4"));
  // No expected byte is 9, so a field that make forgets to write shows up.
  MoveUndo undo{9, 9, 9, 9, 9, 9, 9, 9};
  make_move_white(b, index, undo, l.moves);
  // The order follows the list in got: white to move, no en-passant flag, file 0, rank 0, then the
  // four castling rights, all as they stood before the move.
  const uint8_t expected[8] = {1, 0, 0, 0, 1, 1, 1, 1};
  const uint8_t got[8] = {undo.colour_move, undo.taking_passage_yes, undo.taking_passage_x, undo.taking_passage_y,
                          undo.castling_Q, undo.castling_K, undo.castling_q, undo.castling_k};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], expected[i]) << "byte " << i;
  EXPECT_EQ(b.taking_passage_yes, 1);
  // The target square is e3: file e is 4 and the third rank is 2, both counted from 0.
  EXPECT_EQ(b.taking_passage_x, 4);
  EXPECT_EQ(b.taking_passage_y, 2);
  EXPECT_EQ(b.colour_move, 0);
}

// Field-for-field equality without building any text: the walks call it for every move.
bool same(const Bitboard& a, const Bitboard& b) {
  // A field added to Bitboard has to be added here as well: walk asks differences() for its text
  // only after this returns false, so a field left out would go unchecked in the walks.
  bool eq = a.all_piece == b.all_piece && a.all_white_piece == b.all_white_piece &&
            a.all_black_piece == b.all_black_piece && a.colour_move == b.colour_move &&
            a.taking_passage_yes == b.taking_passage_yes && a.taking_passage_x == b.taking_passage_x &&
            a.taking_passage_y == b.taking_passage_y && a.castling_Q == b.castling_Q &&
            a.castling_K == b.castling_K && a.castling_q == b.castling_q && a.castling_k == b.castling_k &&
            a.hash_key == b.hash_key && a.value_white_material == b.value_white_material &&
            a.value_black_material == b.value_black_material && a.capture_targets_saved == b.capture_targets_saved;
  for (int t = 0; t < 7; ++t) eq = eq && a.white_piece[t] == b.white_piece[t] && a.black_piece[t] == b.black_piece[t];
  for (int s = 0; s < 64; ++s)
    eq = eq && a.white_name_from_coord[s] == b.white_name_from_coord[s] &&
         a.black_name_from_coord[s] == b.black_name_from_coord[s];
  return eq;
}

// The quick counterpart of inconsistencies(), stopping at the first broken rule. The two must
// check the same rules: walk takes its failure text from the other one, and a rule known only here
// would lead to an empty text and no failed assertion.
bool consistent(const Bitboard& b) {
  uint64_t white = 0, black = 0;
  unsigned white_material = 0, black_material = 0;
  for (int t = 1; t <= 6; ++t) {
    if ((white & b.white_piece[t]) || (black & b.black_piece[t])) return false;
    white |= b.white_piece[t];
    black |= b.black_piece[t];
    // Counting bits gives the material without copying the board: two rooks at 600 add 1200.
    white_material += piece_value[t] * unsigned(pop_count(b.white_piece[t]));
    black_material += piece_value[t] * unsigned(pop_count(b.black_piece[t]));
  }
  if (b.white_piece[0] || b.black_piece[0] || white != b.all_white_piece || black != b.all_black_piece ||
      (white & black) || b.all_piece != (white | black) || white_material != b.value_white_material ||
      black_material != b.value_black_material)
    return false;
  for (int s = 0; s < 64; ++s) {
    const unsigned wt = b.white_name_from_coord[s], bt = b.black_name_from_coord[s];
    if (wt > 6 || bt > 6) return false;
    if (wt ? !(b.white_piece[wt] & square_bit[s]) : (white & square_bit[s]) != 0) return false;
    if (bt ? !(b.black_piece[bt] & square_bit[s]) : (black & square_bit[s]) != 0) return false;
  }
  return true;
}

// Expects the board as it was before make, since the record holds the values that make overwrites.
bool undo_matches(const MoveUndo& u, const Bitboard& b) {
  return u.taking_passage_yes == b.taking_passage_yes && u.taking_passage_x == b.taking_passage_x &&
         u.taking_passage_y == b.taking_passage_y && u.castling_Q == b.castling_Q && u.castling_K == b.castling_K &&
         u.castling_q == b.castling_q && u.castling_k == b.castling_k;
}

// One object is shared by the whole recursion. A move is pushed after it is made and popped after
// it is unmade, so where() ends with the move being checked.
struct Walk {
  std::vector<Move> path;  // the moves from the root, for the failure message
  uint64_t moves = 0;
  std::string where(const char* fen) const {
    std::string s = fen;
    for (Move m : path) s += " " + text_of(m);
    return s;
  }
};

// Makes and unmakes every generated move, legal or not, and goes deeper through the legal ones.
template <Side S>
void walk(Bitboard& b, int depth, const char* fen, Walk& w) {
  // One list serves the whole loop, because each unmake brings the board back to the position it
  // was generated from.
  const MoveList l = generate(b);
  for (int i = 0; i < l.move_count; ++i) {
    const Bitboard before = b;
    const uint8_t index = uint8_t(i);
    MoveUndo undo;
    if constexpr (S == WHITE) make_move_white(b, index, undo, l.moves);
    else make_move_black(b, index, undo, l.moves);
    ++w.moves;
    w.path.push_back(l.moves[i]);
    // Neither the key nor the quiescence scratch word belongs to make.
    if (!consistent(b) || b.hash_key != before.hash_key || b.capture_targets_saved != before.capture_targets_saved ||
        b.colour_move != uint8_t(opposite(S)) || !undo_matches(undo, before)) {
      // These are EXPECTs, so all wrong undo fields are listed before the first failed ASSERT
      // below leaves the function.
      undo_equals_before(undo, before, w.where(fen));
      ASSERT_EQ(b.hash_key, before.hash_key) << w.where(fen);
      ASSERT_EQ(b.capture_targets_saved, before.capture_targets_saved) << w.where(fen);
      ASSERT_EQ(b.colour_move, uint8_t(opposite(S))) << w.where(fen);
      ASSERT_EQ(inconsistencies(b), "") << w.where(fen);
    }
    // The side that just moved may have left its king attacked. Such a move is still made, checked
    // and unmade, but not followed. Testing the depth first spares the attack test at the leaves.
    if (depth > 1 && !king_attacked<S>(b)) {
      walk<opposite(S)>(b, depth - 1, fen, w);
      // A failed ASSERT leaves only the call it stands in, so each level has to look for the
      // failure and stop as well.
      if (::testing::Test::HasFatalFailure()) return;
    }
    if constexpr (S == WHITE) unmake_move_white(b, index, undo, l.moves);
    else unmake_move_black(b, index, undo, l.moves);
    if (!same(b, before)) {
      ASSERT_EQ(differences(b, before), "") << w.where(fen);
    }
    w.path.pop_back();
  }
}

TEST(MakeMove, MakeThenUnmakeRestoresEveryFieldOverTreeWalks) {
  for (const char* fen : WALK_POSITIONS) {
    Bitboard b = setup(fen);
    // The root is checked first, so that an inconsistency found later can be put down to make or
    // unmake.
    ASSERT_EQ(inconsistencies(b), "") << fen;
    Walk w;
    if (b.colour_move) walk<WHITE>(b, 3, fen, w);
    else walk<BLACK>(b, 3, fen, w);
    if (HasFatalFailure()) return;
    // Guards against a walk that passes because hardly any moves were generated.
    EXPECT_GT(w.moves, 1000u) << fen;
  }
}

// After every legal move the board shows the position a plain rules implementation reaches
// with the same move: placement, side to move, castling rights and en-passant square.
std::string rules_view(const Bitboard& b) {
  std::string s(64, '.');
  for (int sq = 0; sq < 64; ++sq) {
    // The piece type is the index into the letters: 5 gives Q. The x at index 0 is never used, as
    // empty squares are skipped.
    if (b.white_name_from_coord[sq]) s[sq] = "xPNBRQK"[b.white_name_from_coord[sq]];
    if (b.black_name_from_coord[sq]) s[sq] = "xpnbrqk"[b.black_name_from_coord[sq]];
  }
  s += b.colour_move ? " w " : " b ";
  s += b.castling_K ? "K" : "-";
  s += b.castling_Q ? "Q" : "-";
  s += b.castling_k ? "k" : "-";
  s += b.castling_q ? "q" : "-";
  // The leftover file and rank count only while the flag is set; e3 gives 2 * 8 + 4 = 20, and -1
  // means no target.
  s += " " + std::to_string(b.taking_passage_yes ? b.taking_passage_y * 8 + b.taking_passage_x : -1);
  return s;
}

// Must write the same layout as the overload above, with castling[0] to castling[3] standing for
// K, Q, k and q, since the two strings are compared as a whole.
std::string rules_view(const testing::rules::Position& p) {
  std::string s(p.squares.begin(), p.squares.end());
  s += p.white_to_move ? " w " : " b ";
  s += p.castling[0] ? "K" : "-";
  s += p.castling[1] ? "Q" : "-";
  s += p.castling[2] ? "k" : "-";
  s += p.castling[3] ? "q" : "-";
  s += " " + std::to_string(p.en_passant);
  return s;
}

template <Side S>
void walk_against_rules(Bitboard& b, const testing::rules::Position& pos, int depth, const std::string& path) {
  const MoveList l = generate(b);
  for (int i = 0; i < l.move_count; ++i) {
    MoveUndo undo;
    make_move<S>(b, l.moves[i], undo);
    // Only legal moves are passed to the rules implementation; those that leave the mover's king
    // attacked are just unmade.
    if (!king_attacked<S>(b)) {
      const std::string text = text_of(l.moves[i]);
      // The rules side has no unmake here: each move is played on a fresh copy, and pos stays as
      // the parent position.
      testing::rules::Position next = pos;
      ASSERT_TRUE(testing::rules::play(next, text)) << path << " " << text;
      ASSERT_EQ(rules_view(b), rules_view(next)) << path << " " << text;
      if (depth > 1) walk_against_rules<opposite(S)>(b, next, depth - 1, path + " " + text);
      if (::testing::Test::HasFatalFailure()) return;
    }
    unmake_move<S>(b, l.moves[i], undo);
  }
}

TEST(MakeMove, GivesThePositionAnIndependentRulesImplementationGives) {
  for (const char* fen : WALK_POSITIONS) {
    Bitboard b = setup(fen);
    const auto pos = testing::rules::Position::from_fen(fen);
    ASSERT_TRUE(pos.has_value()) << fen;
    // Both readers must agree on the root, or a later mismatch could come from reading the FEN and
    // not from a move.
    ASSERT_EQ(rules_view(b), rules_view(*pos)) << fen;
    if (b.colour_move) walk_against_rules<WHITE>(b, *pos, 2, fen);
    else walk_against_rules<BLACK>(b, *pos, 2, fen);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace valmo
