// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Position keys: the fixed keys, the filling of the piece table from the key numbers, the key
// from scratch, and the incremental change of a move and the key worked out ahead of make
// against the key from scratch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/key_numbers.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "board_fixture.h"
#include "engine_session.h"
#include "uci/command_loop.h"

namespace valmo {
namespace {

using testing::square_of;
using testing::text_of;
using testing::WALK_POSITIONS;

// The fixed keys, written out here so that a changed constant shows.
constexpr uint64_t SIDE = 0x7C0228DD624EC390ULL;
constexpr uint64_t WK = 0xB3598055CE64A656ULL, WQ = 0x12A8F886AF9418C2ULL;
constexpr uint64_t BK = 0x1877B67E57A764D5ULL, BQ = 0xD4490AD346F14431ULL;
constexpr uint64_t PASSAGE_BASE = 0xA3853B80F17F58EEULL;
constexpr uint64_t PASSAGE_FILE = 0x5B23E522E4B1B4EFULL;
constexpr uint64_t PASSAGE_RANK = 0x934E1DE72D36D310ULL;

constexpr uint64_t passage(uint64_t file, uint64_t rank) {
  return PASSAGE_BASE ^ (file ^ PASSAGE_FILE) ^ (rank ^ PASSAGE_RANK);
}

Bitboard setup(const std::string& fen) {
  Bitboard b = testing::read_board(fen);
  compute_hash_key(b);
  return b;
}

Move find_move(const Bitboard& b, const std::string& text) {
  MoveList l;
  generate_all(l, b);
  for (int i = 0; i < l.move_count; ++i)
    if (text_of(l.moves[i]) == text) return l.moves[i];
  ADD_FAILURE() << "no move " << text;
  return 0;
}

// The key tests change the one piece table; each leaves it as at program start.
class Keys : public ::testing::Test {
 protected:
  void TearDown() override { reset_zobrist_keys(); }
  static void fill_first_table() {
    seed_key_numbers(1);  // the sequence the engine starts from
    init_zobrist_keys();
  }
};

TEST_F(Keys, AllZeroBeforeTheFirstFillSoPositionKeysUseOnlyTheFixedKeys) {
  reset_engine();
  for (unsigned i = 0; i < 2 * 7 * 64; ++i) ASSERT_EQ(zobrist_piece_keys[i], 0u) << i;

  struct Case {
    const char* command;
    uint64_t key;
  };
  const Case cases[] = {
      {"position startpos", SIDE ^ WK ^ WQ ^ BK ^ BQ},
      {"position startpos moves e2e4", WK ^ WQ ^ BK ^ BQ ^ passage(4, 2)},
      {"position startpos moves e2e4 g8f6", SIDE ^ WK ^ WQ ^ BK ^ BQ},
      {"position startpos moves e2e4 g8f6 e4e5 d7d5", SIDE ^ WK ^ WQ ^ BK ^ BQ ^ passage(3, 5)},
      {"position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1", 0},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", SIDE ^ WK ^ BQ},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1", WQ ^ BK},
  };
  for (const Case& c : cases) {
    Bitboard b;
    const testing::SessionResult r = testing::run_session(std::string(c.command) + "\n", &b);
    EXPECT_EQ(r.output, "") << c.command;
    EXPECT_EQ(b.hash_key, c.key) << c.command;
  }
}

TEST_F(Keys, FillDrawsFiveNumbersPerKeyInTableOrder) {
  seed_key_numbers(1);
  std::vector<uint64_t> draws(3841);
  for (uint64_t& d : draws) d = next_key_number();
  fill_first_table();
  EXPECT_EQ(uint64_t(next_key_number()), draws[3840]) << "a fill makes exactly 3840 calls";
  size_t n = 0;
  for (unsigned colour = 0; colour < 2; ++colour) {
    for (unsigned square = 0; square < 64; ++square) EXPECT_EQ(piece_key(colour, 0, square), 0u);
    for (unsigned type = 1; type <= 6; ++type)
      for (unsigned square = 0; square < 64; ++square, n += 5) {
        const uint64_t expected = draws[n] ^ (draws[n + 1] << 15) ^ (draws[n + 2] << 31) ^ (draws[n + 3] << 47) ^
                                  (draws[n + 4] << 59);
        ASSERT_EQ(zobrist_piece_keys[colour * 448 + type * 64 + square], expected)
            << "colour " << colour << " type " << type << " square " << square;
      }
  }
}

TEST_F(Keys, EachFillGivesANewTable) {
  fill_first_table();
  const std::vector<uint64_t> first(zobrist_piece_keys, zobrist_piece_keys + 2 * 7 * 64);
  init_zobrist_keys();
  int same = 0;
  for (unsigned i = 0; i < 2 * 7 * 64; ++i)
    if (i % 448 >= 64 && zobrist_piece_keys[i] == first[i]) ++same;
  EXPECT_EQ(same, 0);

  // The first "uci" of a run always draws the same table, a second one a different table.
  Bitboard once, again, twice;
  testing::run_session("uci\nposition startpos\n", &once);
  testing::run_session("uci\nposition startpos\n", &again);
  testing::run_session("uci\nuci\nposition startpos\n", &twice);
  EXPECT_EQ(once.hash_key, again.hash_key);
  EXPECT_NE(once.hash_key, twice.hash_key);
  EXPECT_NE(once.hash_key, SIDE ^ WK ^ WQ ^ BK ^ BQ);
}

TEST_F(Keys, StartPositionKeyIsItsPiecesTheSideAndAllFourRights) {
  fill_first_table();
  const unsigned types[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
  uint64_t expected = SIDE ^ WK ^ WQ ^ BK ^ BQ;
  int pieces = 0;
  for (unsigned file = 0; file < 8; ++file, pieces += 4) {
    expected ^= piece_key(WHITE, types[file], file) ^ piece_key(WHITE, PAWN, 8 + file);
    expected ^= piece_key(BLACK, types[file], 56 + file) ^ piece_key(BLACK, PAWN, 48 + file);
  }
  EXPECT_EQ(pieces, 32);
  EXPECT_EQ(setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").hash_key, expected);
}

TEST_F(Keys, EnPassantTermIsAddedByTheDoubleStepAndRemovedByTheNextMove) {
  fill_first_table();
  Bitboard b = setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const uint64_t start = b.hash_key;
  EXPECT_EQ(passage(4, 2), passage_key(4, 2));

  MoveUndo undo;
  Move m = find_move(b, "e2e4");
  make_move<WHITE>(b, m, undo);
  const uint64_t after_e4 = start ^ piece_key(WHITE, PAWN, square_of("e2")) ^ piece_key(WHITE, PAWN, square_of("e4")) ^
                            SIDE ^ passage(4, 2);
  EXPECT_EQ(start ^ move_key_change<WHITE>(m, undo, b), after_e4);
  compute_hash_key(b);
  EXPECT_EQ(b.hash_key, after_e4);

  m = find_move(b, "g8f6");
  make_move<BLACK>(b, m, undo);
  const uint64_t after_nf6 = after_e4 ^ piece_key(BLACK, KNIGHT, square_of("g8")) ^
                             piece_key(BLACK, KNIGHT, square_of("f6")) ^ SIDE ^ passage(4, 2);
  EXPECT_EQ(after_e4 ^ move_key_change<BLACK>(m, undo, b), after_nf6);
  compute_hash_key(b);
  EXPECT_EQ(b.hash_key, after_nf6);
}

// With the piece table all zero the change of a move is made of fixed keys only: the side,
// the rights that changed and the en-passant terms before and after.
TEST_F(Keys, FixedKeysInTheChangeOfAMove) {
  reset_zobrist_keys();
  struct Case {
    const char* fen;
    const char* move;
    uint64_t change;
  };
  const char* const castle = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* const castle_black = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const Case cases[] = {
      {castle, "e1f1", SIDE ^ WK ^ WQ},
      {castle, "e1g1", SIDE ^ WK ^ WQ},
      {castle, "e1c1", SIDE ^ WK ^ WQ},
      {castle, "h1g1", SIDE ^ WK},
      {castle, "a1b1", SIDE ^ WQ},
      {castle, "a1a8", SIDE ^ WQ ^ BQ},
      {castle, "h1h8", SIDE ^ WK ^ BK},
      {castle_black, "e8d8", SIDE ^ BK ^ BQ},
      {castle_black, "h8h1", SIDE ^ BK ^ WK},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "e1d1", SIDE ^ WK},
      {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", "g1f3", SIDE},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", SIDE ^ passage(4, 2)},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", SIDE},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e1d1", SIDE ^ passage(3, 5)},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", SIDE ^ passage(3, 5)},
      {"4k3/3p4/8/8/4P3/8/8/4K3 b - e3 0 1", "d7d5", SIDE ^ passage(4, 2) ^ passage(3, 5)},
  };
  for (const Case& c : cases) {
    Bitboard b = setup(c.fen);
    const Move m = find_move(b, c.move);
    MoveUndo undo;
    const uint64_t before = b.hash_key;
    if (b.colour_move) make_move<WHITE>(b, m, undo);
    else make_move<BLACK>(b, m, undo);
    const uint64_t change = b.colour_move ? move_key_change<BLACK>(m, undo, b) : move_key_change<WHITE>(m, undo, b);
    EXPECT_EQ(change, c.change) << c.fen << " " << c.move;
    update_hash_key(uint8_t(opposite(Side(b.colour_move))), m, undo, b);
    EXPECT_EQ(b.hash_key, before ^ c.change) << c.fen << " " << c.move;
  }
}

// What a tree walk met, by side (index 1 white): moves of each kind, and moves that cleared a
// castling right of the side moving and of the other side.
struct WalkTally {
  uint64_t moves = 0;
  uint64_t kinds[2][26] = {};
  uint64_t own_right_cleared[2] = {};
  uint64_t their_right_cleared[2] = {};
};

// After every generated move, legal or not, the three keys the engine gives the child must be
// the key from scratch: the one the search works out from the board before make
// (key_after_move, for nodes two or more plies from their horizon), the one it keeps in step
// after make nearer the horizon (move_key_change) and the one of the root moves
// (update_hash_key). After unmake the saved key is written back, as the search does.
template <Side S>
void walk(Bitboard& b, int depth, std::vector<Move>& path, WalkTally& tally) {
  constexpr Side O = opposite(S);
  MoveList l;
  generate_all(l, b);
  for (int i = 0; i < l.move_count; ++i) {
    const Move m = l.moves[i];
    const uint64_t saved = b.hash_key;
    const uint64_t ahead = key_after_move<S>(saved, m, b);
    MoveUndo undo;
    make_move<S>(b, m, undo);
    path.push_back(m);
    b.hash_key = saved ^ move_key_change<S>(m, undo, b);
    Bitboard scratch = b;
    compute_hash_key(scratch);
    Bitboard updated = b;
    updated.hash_key = saved;
    update_hash_key(uint8_t(S), m, undo, updated);
    ++tally.moves;
    ++tally.kinds[S][move_kind(m)];
    const bool white_cleared = undo.castling_K != b.castling_K || undo.castling_Q != b.castling_Q;
    const bool black_cleared = undo.castling_k != b.castling_k || undo.castling_q != b.castling_q;
    tally.own_right_cleared[S] += S == WHITE ? white_cleared : black_cleared;
    tally.their_right_cleared[S] += S == WHITE ? black_cleared : white_cleared;
    if (ahead != scratch.hash_key || b.hash_key != scratch.hash_key || updated.hash_key != scratch.hash_key) {
      std::string where;
      for (Move p : path) where += " " + text_of(p);
      FAIL() << "key after" << where << " (kind " << move_kind(m) << "): worked out ahead " << std::hex << ahead
             << ", incremental " << b.hash_key << ", update_hash_key " << updated.hash_key << ", from scratch "
             << scratch.hash_key;
    }
    if (depth > 1 && !king_attacked<S>(b)) {
      walk<O>(b, depth - 1, path, tally);
      if (::testing::Test::HasFatalFailure()) return;
    }
    unmake_move<S>(b, m, undo);
    b.hash_key = saved;
    path.pop_back();
  }
}

TEST_F(Keys, KeyAheadIncrementalKeyAndKeyFromScratchAgreeOverTreeWalks) {
  fill_first_table();
  WalkTally tally;
  for (const char* fen : WALK_POSITIONS) {
    Bitboard b = setup(fen);
    const uint64_t root = b.hash_key;
    std::vector<Move> path;
    const uint64_t before = tally.moves;
    if (b.colour_move) walk<WHITE>(b, 3, path, tally);
    else walk<BLACK>(b, 3, path, tally);
    if (HasFatalFailure()) return;
    EXPECT_GT(tally.moves - before, 1000u) << fen;
    EXPECT_EQ(b.hash_key, root) << fen;
  }
  // Every kind of move, by both sides, and the rights cleared by the king or rook moving and
  // by a rook taken on its home square.
  const unsigned kinds[] = {MOVE_QUIET,          MOVE_CAPTURE,      MOVE_CASTLING_LONG,
                            MOVE_CASTLING_SHORT, MOVE_TAKING_PASSAGE, MOVE_PROMOTION_N,
                            MOVE_PROMOTION_B,    MOVE_PROMOTION_R,  MOVE_PROMOTION_Q,
                            MOVE_CAPTURE_PROMOTION_N, MOVE_CAPTURE_PROMOTION_B, MOVE_CAPTURE_PROMOTION_R,
                            MOVE_CAPTURE_PROMOTION_Q};
  for (int side = 0; side < 2; ++side) {
    const char* name = side ? "white" : "black";
    for (unsigned k : kinds) EXPECT_GT(tally.kinds[side][k], 0u) << name << " kind " << k;
    EXPECT_GT(tally.own_right_cleared[side], 0u) << name;
    EXPECT_GT(tally.their_right_cleared[side], 0u) << name;
  }
}

}  // namespace
}  // namespace valmo
