// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The "position" command through the command loop: which text gives the start position, the
// FEN fields, the replay of the move list with its warnings, and the game history of keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/bitboard.h"
#include "board/types.h"
#include "board_fixture.h"
#include "engine_session.h"
#include "protocol_texts.h"
#include "search/records.h"

namespace valmo {
namespace {

using testing::differences;
using testing::FEN_ERROR;
using testing::MOVES_ERROR;
using testing::square_of;

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Outcome {
  std::string output;
  Bitboard board;
  GameHistory history;
};

Outcome run(const std::string& input) {
  Outcome o;
  const testing::SessionResult r = testing::run_session(input, &o.board);
  EXPECT_EQ(r.status, 0) << input;
  o.output = r.output;
  o.history = r.history;
  return o;
}

// The key the first "uci" of a run gives a position set up from this FEN.
uint64_t key_of(const std::string& fen) { return run("uci\nposition fen " + fen + "\n").board.hash_key; }

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(Position, StartPositionFields) {
  const Bitboard b = run("position startpos\n").board;
  EXPECT_EQ(b.all_white_piece, 0x000000000000FFFFULL);
  EXPECT_EQ(b.all_black_piece, 0xFFFF000000000000ULL);
  EXPECT_EQ(b.all_piece, 0xFFFF00000000FFFFULL);
  const uint64_t white[7] = {0, 0xFF00, 0x42, 0x24, 0x81, 0x08, 0x10};
  const uint64_t black[7] = {0, 0x00FF000000000000ULL, 0x4200000000000000ULL, 0x2400000000000000ULL,
                             0x8100000000000000ULL, 0x0800000000000000ULL, 0x1000000000000000ULL};
  for (int t = 0; t < 7; ++t) {
    EXPECT_EQ(b.white_piece[t], white[t]) << t;
    EXPECT_EQ(b.black_piece[t], black[t]) << t;
  }
  EXPECT_EQ(b.white_name_from_coord[4], KING);
  EXPECT_EQ(b.black_name_from_coord[59], QUEEN);
  EXPECT_EQ(b.colour_move, 1);
  EXPECT_EQ(b.castling_Q + b.castling_K + b.castling_q + b.castling_k, 4);
  EXPECT_EQ(b.taking_passage_yes, 0);
}

TEST(Position, EveryLineNotBeginningWithPositionFenGivesTheStartPosition) {
  const Outcome start = run("position fen " + std::string(START_FEN) + "\n");
  const char* const lines[] = {
      "position startpos",
      "position",
      "position xyz",
      "positionxyz",
      "position fe",
      "position  fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1",
      "positionfen 4k3/8/8/8/8/8/8/4K3 b - - 0 1",
      "position startpos moves",
      "position startpos moves ",
  };
  for (const char* line : lines) {
    // Set up something else first, so that the start position must replace it.
    const Outcome o = run("position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1\n" + std::string(line) + "\n");
    EXPECT_EQ(o.output, "") << line;
    EXPECT_EQ(differences(o.board, start.board), "") << line;
    EXPECT_EQ(o.history.last, 0) << line;
    EXPECT_EQ(o.history.keys[0], start.board.hash_key) << line;
    EXPECT_EQ(o.history.keys[1], 1u) << line;
  }
  // The move list is looked for in the line also when the start position is used.
  const Outcome moved = run("position xyz moves e2e4\n");
  EXPECT_EQ(moved.board.white_name_from_coord[square_of("e4")], PAWN);
  EXPECT_EQ(moved.history.last, 1);
}

TEST(Position, GameKeysAfterTwoMoves) {
  const Outcome o = run("uci\nposition startpos moves e2e4 e7e5\n");
  EXPECT_EQ(o.board.black_name_from_coord[square_of("e5")], PAWN);
  EXPECT_EQ(o.board.black_name_from_coord[square_of("e7")], NO_PIECE);
  EXPECT_EQ(o.board.colour_move, 1);
  EXPECT_EQ(o.history.last, 2);
  EXPECT_EQ(o.history.keys[0], key_of(START_FEN));
  EXPECT_EQ(o.history.keys[1], key_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  EXPECT_EQ(o.history.keys[2], key_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"));
  EXPECT_EQ(o.history.keys[2], o.board.hash_key);
  EXPECT_EQ(o.history.keys[3], 3u);
  EXPECT_EQ(o.history.keys[999], 999u);

  // A new position command starts the history again.
  const Outcome again = run("uci\nposition startpos moves e2e4 e7e5\nposition startpos moves d2d4\n");
  EXPECT_EQ(again.history.last, 1);
  EXPECT_EQ(again.history.keys[2], 2u);
}

TEST(Position, PromotionLetters) {
  struct Case {
    std::string command;
    const char* square;  // where the promoted piece should stand
    int type;            // its type; 0 when the move is refused
  };
  const std::string pawn_e7 = "position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1 moves ";
  const std::string pawn_a7 = "position fen 1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves ";
  const Case cases[] = {
      {pawn_e7 + "e7e8q", "e8", QUEEN},  {pawn_e7 + "e7e8", "e8", QUEEN},  {pawn_e7 + "e7e8r", "e8", ROOK},
      {pawn_e7 + "e7e8b", "e8", BISHOP}, {pawn_e7 + "e7e8n", "e8", KNIGHT}, {pawn_e7 + "e7e8Q", "e8", 0},
      {pawn_e7 + "e7e8N", "e8", 0},      {pawn_e7 + "e7e8k", "e8", 0},      {pawn_e7 + "e7e8x", "e8", 0},
      {pawn_a7 + "a7b8n", "b8", KNIGHT}, {pawn_a7 + "a7b8", "b8", QUEEN},  {pawn_a7 + "a7b8r", "b8", ROOK},
      {pawn_a7 + "a7a8b", "a8", BISHOP},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.command + "\n");
    EXPECT_EQ(o.output, c.type ? "" : MOVES_ERROR) << c.command;
    EXPECT_EQ(o.board.white_name_from_coord[square_of(c.square)], c.type) << c.command;
    EXPECT_EQ(o.board.white_piece[PAWN], c.type ? 0u : o.board.white_piece[PAWN]) << c.command;
    EXPECT_EQ(o.board.colour_move, c.type ? 0 : 1) << c.command;
    EXPECT_EQ(o.history.last, 1) << c.command;
  }
}

TEST(Position, MoveListReplay) {
  struct Case {
    const char* command;
    const char* same_as;  // a position command for the board that must result
    int warnings;
    int game_key_last;
  };
  const Case cases[] = {
      {"position startpos moves e2e4 e7e5", "position fen rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
       0, 2},
      // A refused move leaves the same side to move, so black's reply is refused as well.
      {"position startpos moves e2e5 e7e5 e2e4", "position startpos moves e2e4", 2, 3},
      {"position startpos moves i2i4", "position startpos", 1, 1},
      {"position startpos moves e0e1", "position startpos", 1, 1},
      {"position startpos moves e2e9", "position startpos", 1, 1},
      {"position startpos moves E2E4", "position startpos", 1, 1},
      {"position startpos moves e7e5", "position startpos", 1, 1},
      {"position startpos moves e2e4q", "position startpos moves e2e4", 0, 1},
      {"position startpos moves e2e4n", "position startpos", 1, 1},
      {"position startpos moves h2h4n", "position startpos", 1, 1},
      {"position startpos moves e2e4  e7e5", "position startpos moves e2e4", 1, 2},
      {"position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
       "position fen rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3", 0, 5},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8",
       "position fen 2kr3r/8/8/8/8/8/8/R4RK1 w - - 0 2", 0, 2},
      // A move after a promotion letter is read one place further on.
      {"position fen k7/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8q a8a7", "position fen 4Q3/k7/8/8/8/8/8/4K3 w - - 0 2",
       0, 2},
      // Moves that would leave the own king attacked are refused.
      {"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3", "position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
       1, 1},
      {"position fen 4k3/3r4/8/8/8/8/8/4K3 w - - 0 1 moves e1d1 e1f1", "position fen 4k3/3r4/8/8/8/8/8/5K2 b - - 0 1",
       1, 2},
      {"position fen 4k3/8/8/8/8/8/8/r3K3 w - - 0 1 moves e1e2 e8e7 e2d1", "position fen 8/4k3/8/8/8/8/4K3/r7 w - - 0 2",
       1, 3},
      // Castling through an attacked square is not generated, so it is refused.
      {"position fen r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1 moves e1g1 e1c1",
       "position fen r3k2r/8/8/8/8/8/5r2/2KR3R b kq - 0 1", 1, 2},
  };
  for (const Case& c : cases) {
    const Outcome o = run(std::string("uci\n") + c.command + "\n");
    const Outcome expected = run(std::string("uci\n") + c.same_as + "\n");
    EXPECT_EQ(o.output.substr(o.output.find("uciok \n") + 7), repeat(MOVES_ERROR, c.warnings)) << c.command;
    EXPECT_EQ(differences(o.board, expected.board, true), "") << c.command;
    EXPECT_EQ(o.history.last, c.game_key_last) << c.command;
    EXPECT_EQ(o.history.keys[c.game_key_last], o.board.hash_key) << c.command;
    EXPECT_EQ(o.history.keys[c.game_key_last + 1], uint64_t(c.game_key_last + 1)) << c.command;
  }
}

TEST(Position, RefusedMovesStillStoreAKey) {
  const Outcome o = run("uci\nposition startpos moves e2e5 e7e5 e2e4\n");
  const uint64_t start = key_of(START_FEN);
  EXPECT_EQ(o.history.keys[0], start);
  EXPECT_EQ(o.history.keys[1], start);
  EXPECT_EQ(o.history.keys[2], start);
  EXPECT_EQ(o.history.keys[3], key_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
}

// The count of replayed moves is 8-bit: the 256th move's key goes to entry 0 again.
TEST(Position, MoveCounterWrapsAfter256Moves) {
  const std::string shuffle = repeat(" g1f3 g8f6 f3g1 f6g8", 63);
  const std::string moves256 = "position startpos moves e2e4 e7e5" + shuffle + " b1c3 b8c6";
  const Outcome o = run("uci\n" + moves256 + "\n");
  EXPECT_EQ(o.output.substr(o.output.find("uciok \n") + 7), "");
  EXPECT_EQ(o.history.last, 0);
  const uint64_t after256 = key_of("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/2N5/PPPP1PPP/R1BQKBNR w KQkq - 0 1");
  EXPECT_EQ(o.board.hash_key, after256);
  EXPECT_EQ(o.history.keys[0], after256);
  EXPECT_EQ(o.history.keys[1], key_of("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  EXPECT_EQ(o.history.keys[255], key_of("rnbqkbnr/pppp1ppp/8/4p3/4P3/2N5/PPPP1PPP/R1BQKBNR b KQkq - 0 1"));
  EXPECT_EQ(o.history.keys[256], 256u);

  const Outcome more = run("uci\n" + moves256 + " g1f3\n");
  EXPECT_EQ(more.history.last, 1);
  EXPECT_EQ(more.history.keys[0], after256);
  EXPECT_EQ(more.history.keys[1], key_of("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 0 1"));
}

TEST(Position, FenFields) {
  struct Case {
    const char* before;  // the position set up first
    std::string fen;     // the text after "position fen "
    int colour, castling_K, castling_Q, castling_k, castling_q, passage_yes, passage_x, passage_y;
  };
  const char* const start = "position startpos";
  const char* const black_to_move = "position startpos moves e2e4";
  const std::string kings = "4k3/8/8/8/8/8/8/4K3";
  const Case cases[] = {
      {start, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1, 0, 0, 0, 0, 0, 0, 0},
      {start, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0, 1, 1, 1, 1, 1, 4, 2},
      {start, "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 1, 1, 1, 1, 1, 1, 3, 5},
      // The counters are never read: missing or anything.
      {start, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 0, 1, 1, 1, 1, 1, 4, 2},
      {start, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 x y", 0, 1, 1, 1, 1, 1, 4, 2},
      // Rights without their king and rook at home are dropped.
      {start, "r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 1, 1, 0, 0, 1, 0, 0, 0},
      {start, "r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", 1, 0, 0, 1, 1, 0, 0, 0},
      {start, "r2k3r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 1, 1, 1, 0, 0, 0, 0, 0},
      // En-passant squares no double step can have made are dropped.
      {start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", 1, 1, 1, 1, 1, 0, 0, 0},
      {start, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", 1, 1, 1, 1, 1, 0, 0, 0},
      {start, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPPPPP1/RNBQKBNR b KQkq e3 0 1", 0, 1, 1, 1, 1, 0, 0, 0},
      {start, "rnbqkbnr/pppppppp/8/8/4P3/4N3/PPPP1PPP/RNBQKB1R b KQkq e3 0 1", 0, 1, 1, 1, 1, 0, 0, 0},
      {start, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e4 0 1", 0, 1, 1, 1, 1, 0, 0, 0},
      {start, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq j3 0 1", 0, 1, 1, 1, 1, 0, 0, 0},
      // A second blank after the side letter makes the castling field the en-passant field.
      {start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w  KQkq - 0 1", 1, 0, 0, 0, 0, 0, 0, 0},
      // A FEN that ends early keeps what was read; the side to move stays as it was.
      {start, "4k3/8/8/8/8/8/8/4K3", 1, 0, 0, 0, 0, 0, 0, 0},
      {black_to_move, "4k3/8/8/8/8/8/8/4K3", 0, 0, 0, 0, 0, 0, 0, 0},
      {black_to_move, "4k3/8/8/8/8/8/8/4K3 w", 1, 0, 0, 0, 0, 0, 0, 0},
      // Only the first 256 characters of the line are read: a side letter at index 255 counts,
      // one at index 256 does not.
      {start, kings + std::string(255 - 13 - kings.size(), ' ') + "b", 0, 0, 0, 0, 0, 0, 0, 0},
      {start, kings + std::string(256 - 13 - kings.size(), ' ') + "b", 1, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string line = "position fen " + c.fen;
    const Outcome o = run(std::string(c.before) + "\n" + line + "\n");
    const Bitboard& b = o.board;
    const std::string where = std::string(c.before) + " / " + line;
    EXPECT_EQ(o.output, "") << where;
    EXPECT_EQ(b.colour_move, c.colour) << where;
    EXPECT_EQ(b.castling_K, c.castling_K) << where;
    EXPECT_EQ(b.castling_Q, c.castling_Q) << where;
    EXPECT_EQ(b.castling_k, c.castling_k) << where;
    EXPECT_EQ(b.castling_q, c.castling_q) << where;
    EXPECT_EQ(b.taking_passage_yes, c.passage_yes) << where;
    EXPECT_EQ(b.taking_passage_x, c.passage_x) << where;
    EXPECT_EQ(b.taking_passage_y, c.passage_y) << where;
  }
}

// An unusable FEN is reported and the whole line ignored: board and game history stay as they were.
TEST(Position, UnusableFenLeavesEverythingAsItWas) {
  const char* const bad[] = {
      "4k3/8/8/8/8/8/8/4K3R w - - 0 1",               // a ninth square on the rank
      "4k3/8/8/8/8/8/8/8K w - - 0 1",                 // a piece after eight empty squares
      "4k3/8/8/8/8/8/8/4K3/P7 w - - 0 1",             // a ninth rank
      "4k3/8/8/8/8/8/8/8 w - - 0 1",                  // no white king
      "8/8/8/8/8/8/8/4K3 w - - 0 1",                  // no black king
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",               // two white kings
      "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",               // a pawn on the first rank
      "p3k3/8/8/8/8/8/8/4K3 w - - 0 1",               // a pawn on the last rank
      "4k3/8/8/8/P7/PPPPPPPP/8/4K3 w - - 0 1",        // nine pawns
      "4k3/8/8/8/8/NNNNNNNN/PPPPPPPP/4K3 w - - 0 1",  // seventeen pieces
      "4k3/8/8/8/8/8/8/4RK2 w - - 0 1",               // black, not to move, in check
      "4k3/8/8/8/8/8/8/r3K3 b - - 0 1",               // white, not to move, in check
      "",                                             // nothing at all
  };
  const Outcome before = run("uci\nposition startpos moves e2e4\n");
  for (const char* fen : bad) {
    const std::string line = std::string("position fen ") + fen + (*fen ? " moves e7e5" : "");
    const Outcome o = run("uci\nposition startpos moves e2e4\n" + line + "\n");
    EXPECT_EQ(o.output.substr(o.output.find("uciok \n") + 7), FEN_ERROR) << line;
    EXPECT_EQ(differences(o.board, before.board), "") << line;
    EXPECT_EQ(o.history.last, 1) << line;
    EXPECT_EQ(o.history.keys[0], before.history.keys[0]) << line;
    EXPECT_EQ(o.history.keys[1], before.history.keys[1]) << line;
    EXPECT_EQ(o.history.keys[2], 2u) << line;
  }
  // Their usable neighbours are accepted.
  const char* const good[] = {
      "4k3/8/8/8/8/8/8/r3K3 w - - 0 1",              // the side to move may be in check
      "4k3/8/8/8/8/NNNNNNN1/PPPPPPPP/4K3 w - - 0 1",  // sixteen pieces
      "4k3/8/8/8/8/8/8/4K2R w - - 0 1",              // eight squares on the rank
  };
  for (const char* fen : good) {
    const Outcome o = run(std::string("position fen ") + fen + "\n");
    EXPECT_EQ(o.output, "") << fen;
    EXPECT_EQ(o.board.white_name_from_coord[square_of("e1")], KING) << fen;
  }
}

}  // namespace
}  // namespace valmo
