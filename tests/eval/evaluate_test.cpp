// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The static evaluation on small positions whose score is worked out term by term, and the
// colour symmetry of the whole score with its two known exceptions.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "board/bitboard.h"
#include "board_fixture.h"
#include "eval/evaluate.h"

namespace valmo {
namespace {

using testing::board_from_fen;
using testing::mirror_fen;

// A FEN from a list of pieces such as "Kg1 Rh1 ke8" (upper case white), white to move.
std::string fen_of(const std::string& pieces) {
  char grid[8][8] = {};
  std::istringstream in(pieces);
  for (std::string p; in >> p;) grid[p[2] - '1'][p[1] - 'a'] = p[0];
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      if (!grid[rank][file]) {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += grid[rank][file];
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  return fen + " w - - 0 1";
}

Bitboard board_of(const std::string& pieces) { return board_from_fen(fen_of(pieces)); }

TEST(Evaluate, StartPositionScoresZeroWithEqualMaterial) {
  const Bitboard b = board_from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(b.value_white_material, 4800);
  EXPECT_EQ(b.value_black_material, 4800);
  EXPECT_EQ(eval_positional(b), 0);
  EXPECT_EQ(static_score(b), 0);
}

// Positions small enough that every term can be added up by hand. Unless a case says
// otherwise, two black queens (2400) put the white king in the middlegame and a black king
// on e8 (endgame table value 0) adds nothing.
TEST(Evaluate, PositionalScoreOfSmallPositions) {
  struct Case {
    const char* pieces;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      // King shield.
      {"Ka1 Pa2 Pb2 qc8 qd8 ke8", 80, "a1 with a2 b2: 30, no shield penalty; pawns a2 20, b2 30"},
      {"Kb1 Pa2 Pb2 qc8 qd8 ke8", 60, "b1 without c2: 30 - 20; pawns 50"},
      {"Ke1 qc8 qd8 ke8", -60, "bare e1: 0 - 60"},
      {"Ka2 Ph2 qc8 qd8 ke8", -35, "a2 looks at h2, a3, b3: -15 - 40; pawn h2 20"},
      {"Kh8 pa2 qc1 qd1 ke1", -250,
       "h8 looks beyond the board, never at black's a2 pawn: -20 - 60; black pawn a2 -50 - 20 - 100"},
      {"ka7 ph5 Qc1 Qd1 Ke1", 5, "a7 looks at b6, a6, h5: -(-15 - 40); black pawn h5 -20 - 30"},
      {"ka1 Ph7 Qc8 Qd8 Ke8", 250,
       "black a1 looks below the board, never at white's h7 pawn: -(-20 - 60); white pawn h7 50 + 20 + 100"},
      // Rooks shut in by their own king.
      {"Kg1 Rh1 qc8 qd8 ke8", -73, "g1 + h1: -50 + 30 - 60, rook 7"},
      {"Kh1 Rg1 qc8 qd8 ke8", -3, "h1 + g1 not charged: 30 - 40, rook 7"},
      {"Kf1 Rg1 qc8 qd8 ke8", -103, "f1 + g1: -50 + 0 - 60, rook 7"},
      {"Kc1 Ra1 qc8 qd8 ke8", -73, "c1 + a1: -50 + 30 - 60, rook 7"},
      {"Kd1 Rb1 qc8 qd8 ke8", -103, "d1 + b1: -50 + 0 - 60, rook 7"},
      {"Ka1 Rb1 qc8 qd8 ke8", -3, "a1 + b1 not charged: 30 - 40, rook 7"},
      {"kc8 ra8 Qc1 Qd1 Ke1", 73, "black c8 + a8: +50 - (30 - 60), rook -7"},
      {"kg8 rh8 Qc1 Qd1 Ke1", 73, "black g8 + h8: +50 - (30 - 60), rook -7"},
      {"kh8 rg8 Qc1 Qd1 Ke1", 3, "black h8 + g8 not charged: -(30 - 40), rook -7"},
      // Unopposed, passed and doubled pawns, both kings in the endgame in the corners.
      {"Ka1 kh8 Pe7", 180, "placement 50, unopposed and free on both sides 30, passed 100"},
      {"Ka1 kh8 Pa7", 170, "placement 50, unopposed 10, free b-file 10, passed 100"},
      {"Ka1 kh8 Pe4 pe6", 5, "opposed pawns get placement only: 15 - 10"},
      {"Ka1 kh8 Pe4 pf7", 15, "e4 free ahead but not on f: 15 + 20; f7 free but not on e: -20"},
      {"Ka1 kh8 Pe3 Pe4", 125, "e3 60 + e4 75, doubled -10"},
      {"Ka1 kh8 Pe2 Pe3 Pe4", 155, "e2 30 + e3 60 + e4 75, three on a file still -10"},
      {"Ka1 kh8 pe7 pe6 pe5", -155, "black e7 e6 e5 mirrored"},
      // Rook mobility along its file.
      {"Kh1 kh8 Rd4", 7, "open file"},
      {"Kh1 kh8 Ra1 Pa2", 20, "own pawn on a2 blocks: 0; pawn a2 20"},
      {"Kh1 kh8 Ra1 na2", -10, "black knight on a2 counts: 1; knight a2 -11"},
      {"Kh1 kh8 Rd4 Pd2 pd6", -7, "up d5 d6, down d3: 3; black d6 -10"},
      {"Kh1 kh8 Rd4 rd5", 0, "white sees d5 and d1..d3: 4; black sees d4 and d6..d8: -4"},
      {"Kh1 kh8 ra8 Na7", 10, "black rook sees the white knight: -1; knight a7 11"},
      // Bishop and knight squares.
      {"Kh1 kh8 Bh6", 10, "white bishop h6"},
      {"Kh1 kh8 bh3", 0, "black bishop h3"},
      {"Kh1 kh8 Be4 bd5", 0, "bishops on their best squares cancel: 14 - 14"},
      {"Kh1 kh8 Na5", 11, "white knight a5"},
      {"Kh1 kh8 Na4", 0, "white knight a4"},
      {"Kh1 kh8 na4", -11, "black knight a4"},
      {"Kh1 kh8 na5", 0, "black knight a5"},
  };
  for (const Case& c : cases) {
    const Bitboard b = board_of(c.pieces);
    EXPECT_EQ(eval_positional(b), c.expected) << c.pieces << ": " << c.why;
  }
}

// The opponent's material chooses the tables: 1800 or less the endgame king and pawn tables
// (no shield, no shut-in rook), 1900 the middlegame ones. The totals are set by hand since
// the evaluation reads only them.
TEST(Evaluate, EndgameTablesUpToOpponentMaterialOf1800) {
  struct Case {
    const char* pieces;
    bool set_black;  // whose total is set: black's decides the white king, and the reverse
    int at_1800;
    int at_1900;
  };
  const Case cases[] = {
      {"Kd4 ke8", true, 3, -80},       // endgame table 3; middlegame -20 - 60
      {"Kg1 Pd3 ke8", true, 60, 35},   // d3: 10 + 30 + 20 | king 30 - 60, d3 15 + 30 + 20
      {"Kg1 Rh1 ke8", true, 7, -73},   // rook only | -50 + 30 - 60 + 7
      {"kd5 Ke1", false, -3, 80},
      {"kg8 pd6 Ke1", false, -60, -35},
      {"kg8 rh8 Ke1", false, -7, 73},
  };
  for (const Case& c : cases) {
    for (const uint16_t material : {uint16_t(1800), uint16_t(1900)}) {
      Bitboard b = board_of(c.pieces);
      (c.set_black ? b.value_black_material : b.value_white_material) = material;
      EXPECT_EQ(eval_positional(b), material == 1800 ? c.at_1800 : c.at_1900) << c.pieces << " at " << material;
    }
  }
}

// The pawn placement table follows the own king's square in the middlegame. Measured as
// the score with two pawns minus the score without them; each pawn also earns 70 as a
// passed pawn on its fifth rank.
TEST(Evaluate, PawnPlacementTableFollowsKingSquare) {
  struct Case {
    const char* king;
    const char* rest;    // other pieces
    const char* pawns;
    int placement;       // of both pawns together, from the side's point of view
  };
  const Case cases[] = {
      {"Ka1", "qc8 qd8 ke8", "Pd5 Pf5", 20},  // queen side: 17 + 3
      {"Kb1", "qc8 qd8 ke8", "Pd5 Pf5", 20},
      {"Kc1", "qc8 qd8 ke8", "Pd5 Pf5", 20},
      {"Kg1", "qc8 qd8 ke8", "Pd5 Pf5", 17},  // king side: 17 + 0
      {"Kh1", "qc8 qd8 ke8", "Pd5 Pf5", 17},
      {"Kd1", "qc8 qd8 ke8", "Pd5 Pf5", 0},   // centre: nothing beyond the fourth rank
      {"Ke1", "qc8 qd8 ke8", "Pd5 Pf5", 0},
      {"Kf1", "qc8 qd8 ke8", "Pd5 Pf5", 0},
      {"Kb2", "qc8 qd8 ke8", "Pd5 Pf5", 0},   // off the first rank: centre
      {"Kg2", "qc8 qd8 ke8", "Pd5 Pf5", 0},
      {"Ke1", "qd8 ke8", "Pd5 Pf5", 40},      // one queen: endgame, 20 + 20
      {"Kb1", "qd8 ke8", "Pd5 Pf5", 40},
      {"ka8", "Qc1 Qd1 Ke1", "pd4 pf4", 20},
      {"kc8", "Qc1 Qd1 Ke1", "pd4 pf4", 20},
      {"kh8", "Qc1 Qd1 Ke1", "pd4 pf4", 17},
      {"kd8", "Qc1 Qd1 Ke1", "pd4 pf4", 0},
      {"kb7", "Qc1 Qd1 Ke1", "pd4 pf4", 0},
      {"ke8", "Qd1 Ke1", "pd4 pf4", 40},
  };
  for (const Case& c : cases) {
    const std::string base = std::string(c.king) + " " + c.rest;
    const int with = eval_positional(board_of(base + " " + c.pawns));
    const int without = eval_positional(board_of(base));
    const int sign = std::isupper(static_cast<unsigned char>(c.king[0])) ? 1 : -1;
    EXPECT_EQ(sign * (with - without), c.placement + 140) << base << " + " << c.pawns;
  }
}

TEST(Evaluate, MirrorHelperGivesTheKnownTwin) {
  EXPECT_EQ(mirror_fen("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"),
            "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1");
  EXPECT_EQ(mirror_fen("8/8/8/3pP3/8/8/8/4K2k w - d6 0 1"), "4k2K/8/8/8/3Pp3/8/8/8 b - d3 0 1");
}

// Swapping the colours of a position negates its score exactly, material included.
TEST(Evaluate, MirroredPositionScoresTheExactNegative) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "1k1r3r/pp3ppp/2n5/8/3P4/2N5/PP3PPP/1K1R3R b - - 0 1",  // kings on b-file, rooks shut in
      "r4rqk/pp4pp/8/8/8/8/PP3PPP/R4RQK w - - 0 1",            // middlegame kings in the h-corners
      "q3rk2/6pp/8/8/8/8/PP6/KR5Q w - - 0 1",
      "8/8/3k4/8/8/4PP2/K6P/8 w - - 0 1",                       // endgame king on a2: no shield
      "7k/8/8/8/8/8/K6P/8 b - - 0 1",
      "4k3/pp2p2p/4p3/8/3PP3/8/P2P3P/4K3 w - - 0 1",            // doubled and isolated pawns
      "4k3/8/8/8/8/8/8/B3K2B w - - 0 1",                        // bishops in the corners
      "b3k3/8/8/8/7B/8/8/4K3 w - - 0 1",                        // h4 is symmetric: 0 both ways
      "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1",
  };
  for (const char* fen : fens) {
    const std::string twin = mirror_fen(fen);
    const Bitboard b = board_from_fen(fen), m = board_from_fen(twin);
    EXPECT_EQ(eval_positional(m), -eval_positional(b)) << fen << " | " << twin;
    EXPECT_EQ(static_score(m), -static_score(b)) << fen << " | " << twin;
  }
}

// The two places where the colours are not mirror images: white bishops score 10 on h5, h6
// and h7 where black bishops on h4, h3, h2 score 0; and a middlegame king on the a- or h-file
// off its first rank looks at a wrapped shield square that differs between the colours.
TEST(Evaluate, MirrorAsymmetriesShowTheirDifference) {
  struct Case {
    const char* fen;
    int sum;  // score of the position plus score of its mirrored twin
  };
  const Case cases[] = {
      {"4k3/8/8/7B/8/8/8/4K3 w - - 0 1", 10},
      {"4k3/8/7B/8/8/8/8/4K3 w - - 0 1", 10},
      {"4k3/7B/8/8/8/8/8/4K3 w - - 0 1", 10},
      {"4k3/8/8/8/7b/8/8/4K3 w - - 0 1", 10},
      {"4k3/8/8/8/8/7b/8/4K3 w - - 0 1", 10},
      {"4k3/8/8/8/8/8/7b/4K3 w - - 0 1", 10},
      // White a2 counts its h2 pawn; black a7 does not count h7.
      {"2qqk3/8/8/8/8/8/K6P/2QQ4 w - - 0 1", 20},
      // Black a7 counts its h5 pawn; white a2 does not count h4.
      {"2qq4/k7/8/7p/8/8/8/2QQK3 w - - 0 1", -20},
      // White h3 counts its a5 pawn; black h6 does not count a4.
      {"2qqk3/8/8/P7/8/7K/8/2QQ4 w - - 0 1", 20},
      // Black h6 counts its a6 pawn; white h3 does not count a3.
      {"2qq4/8/p6k/8/8/8/8/2QQK3 w - - 0 1", -20},
  };
  for (const Case& c : cases) {
    const Bitboard b = board_from_fen(c.fen), m = board_from_fen(mirror_fen(c.fen));
    EXPECT_EQ(eval_positional(b) + eval_positional(m), c.sum) << c.fen;
  }
}

}  // namespace
}  // namespace valmo
