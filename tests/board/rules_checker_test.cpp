// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The independent rules checker that other tests judge the engine's moves with: its perft
// counts on the standard positions, and the rules that perft totals can hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "rules.h"

namespace valmo::testing::rules {
namespace {

// Tests a second implementation of the rules, which works on text moves and FEN strings rather
// than on the engine's board. Positions are read from FEN, moves are listed, judged or played on
// them, and the result is compared as a count, an outcome or a FEN written back. Most tests are
// tables of cases run by one loop, with the case text in the failure message. Reading is the
// common first step, so the last tests pin down what the reader accepts, normalises and refuses.
bool contains(const std::vector<std::string>& moves, const std::string& m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

// A FEN that can't be read is recorded as a failure, and the start position stands in so that the
// caller can go on without an empty optional.
Position must_read(const std::string& text) {
  const auto p = Position::from_fen(text);
  EXPECT_TRUE(p.has_value()) << text;
  return p.value_or(Position::start());
}

struct PerftCase {
  const char* fen;
  std::vector<uint64_t> counts;  // leaves at depth 1, 2, ...
};

// The same positions as the engine's own perft table but to smaller depths, so the two
// implementations are held to the same totals.
const PerftCase PERFT_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
};

// The position is const and serves every depth, so nothing has to be undone between counts.
TEST(RulesChecker, PerftMatchesTheReferenceCounts) {
  for (const PerftCase& c : PERFT_CASES) {
    const Position p = must_read(c.fen);
    for (size_t depth = 1; depth <= c.counts.size(); ++depth)
      EXPECT_EQ(perft(p, static_cast<int>(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
}

struct LegalityCase {
  // Names the rule in the failure message; it plays no part in the check.
  const char* what;
  const char* fen;
  const char* move;
  bool legal;
};

// Cases often come in near pairs that differ in one fact. With the king on h2 and a bishop on c7,
// e5d6 stays on the pinning diagonal and is legal; with the king on b2 and the bishop on g7 it
// leaves the line and is not. In the shared-rank case b5c6 empties both b5 and c5, which opens the
// fifth rank from the rook on h5 to the king on a5.
const LegalityCase LEGALITY_CASES[] = {
    // En passant.
    {"en passant capture", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", true},
    {"en passant needs the square from the last double step", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2", "e5d6", false},
    {"both pawns leave the rank the king and rook share", "8/8/8/KPp4r/8/8/8/7k w - c6 0 2", "b5c6", false},
    {"capturer pinned along its file", "4r1k1/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", false},
    {"capturer pinned on the diagonal it captures along", "6k1/2b5/8/3pP3/8/8/7K/8 w - d6 0 2", "e5d6", true},
    {"capturer pinned on the other diagonal", "6k1/6b1/8/3pP3/8/8/1K6/8 w - d6 0 2", "e5d6", false},
    {"capturing the pawn that gives check", "8/8/8/3pP3/4K3/8/8/7k w - d6 0 2", "e5d6", true},
    {"black captures en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", true},
    {"en passant the only way out of check", "8/4B3/R7/7k/5pP1/7K/8/8 b - g3 0 1", "f4g3", true},
    // Castling.
    {"castling king side", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
    {"castling queen side", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
    {"castling without the right", "4k3/8/8/8/8/8/8/4K2R w Q - 0 1", "e1g1", false},
    {"castling out of check", "4k3/8/8/8/8/8/4r3/4K2R w K - 0 1", "e1g1", false},
    {"castling through check", "4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", "e1g1", false},
    {"castling into check", "4k3/8/8/8/8/8/6r1/4K2R w K - 0 1", "e1g1", false},
    {"rook attacked does not stop castling", "4k3/8/8/8/8/8/7r/4K2R w K - 0 1", "e1g1", true},
    {"queen side: b1 attacked does not stop castling", "4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1", "e1c1", true},
    {"queen side: d1 attacked stops castling", "4k3/8/8/8/8/8/3r4/R3K3 w Q - 0 1", "e1c1", false},
    {"queen side: b1 occupied stops castling", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false},
    {"right kept but rook gone", "4k3/8/8/8/8/8/8/4K3 w K - 0 1", "e1g1", false},
    {"black castles queen side", "r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", true},
    {"castling written as king takes rook", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1h1", false},
    // Other moves that only look possible.
    {"pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},
    {"king steps along the checking ray", "4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", "e1e2", false},
    {"king takes a defended piece", "4k3/8/8/8/8/8/3qb3/4K3 w - - 0 1", "e1e2", false},
    {"promotion needs its letter", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", false},
};

TEST(RulesChecker, DecidesLegalityOfTrickyMoves) {
  for (const LegalityCase& c : LEGALITY_CASES) {
    const Position p = must_read(c.fen);
    // The single-move test and the full move list are asked separately, so they can't disagree on
    // a case without a failure.
    EXPECT_EQ(is_legal(p, c.move), c.legal) << c.what << ": " << c.fen << " " << c.move;
    EXPECT_EQ(contains(legal_moves(p), c.move), c.legal) << c.what;
  }
}

TEST(RulesChecker, PromotionsAreWrittenWithALowerCaseLetterForEachPiece) {
  const Position white = must_read("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  for (const char* m : {"b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r", "b7a8b", "b7a8n"})
    EXPECT_TRUE(contains(legal_moves(white), m)) << m;
  // The exact size rules out extra entries, such as a bare b7b8 or a repeated promotion, which the
  // lookups above would miss.
  EXPECT_EQ(legal_moves(white).size(), 8u + 5u);  // eight promotions and five king moves

  // Black's promotion letter is lower case in the move and also in the FEN, where it marks the
  // colour. The capture leaves the half-move clock at 0, and Black having moved takes the move
  // number from 1 to 2.
  Position black = must_read("4k3/8/8/8/8/8/6p1/4K2R b - - 0 1");
  ASSERT_TRUE(play(black, "g2h1n"));
  EXPECT_EQ(fen(black), "4k3/8/8/8/8/8/8/4K2n w - - 0 2");
}

// Check is stored apart from the outcome because it is what separates mate from stalemate when no
// legal move is left.
struct OutcomeCase {
  const char* fen;
  bool check;
  Outcome outcome;
};

// The last two rows hold the same board and differ only in the en passant field: with g3 given,
// f4g3 removes the checking pawn and the game goes on, without it Black is mated.
const OutcomeCase OUTCOME_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, Outcome::Ongoing},
    {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, Outcome::Checkmate},
    {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 0 1", false, Outcome::Ongoing},
    {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", true, Outcome::Checkmate},
    {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", true, Outcome::Checkmate},
    {"R5k1/5pp1/8/8/8/8/8/6K1 b - - 0 1", true, Outcome::Ongoing},  // the king escapes to h7
    {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, Outcome::Stalemate},
    {"k7/P7/K7/8/8/8/8/8 b - - 0 1", false, Outcome::Stalemate},
    // Mate unless the checking pawn can be taken en passant.
    {"8/4B3/R7/7k/5pP1/7K/8/8 b - g3 0 1", true, Outcome::Ongoing},
    {"8/4B3/R7/7k/5pP1/7K/8/8 b - - 0 1", true, Outcome::Checkmate},
};

TEST(RulesChecker, DetectsCheckCheckmateAndStalemate) {
  for (const OutcomeCase& c : OUTCOME_CASES) {
    const Position p = must_read(c.fen);
    EXPECT_EQ(in_check(p), c.check) << c.fen;
    EXPECT_EQ(outcome(p), c.outcome) << c.fen;
  }
}

// The moves are played in order and only the final position is compared.
struct PlayCase {
  const char* fen;
  std::vector<const char*> moves;
  const char* after;
};

// The counters can be followed by hand. After h8h7 and e1c1 the half-move clock goes from 5 to 7,
// as neither is a capture or a pawn move, and the move number from 10 to 11 after Black's move. In
// a1a8 White's rook leaves a1 and takes the one on a8, so Q and q both go and the clock returns to
// 0.
const PlayCase PLAY_CASES[] = {
    // The en passant field is set after every double step.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     {"e2e4", "c7c5"},
     "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2"},
    {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
     {"g1f3"},
     "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
    // Castling moves the rook; moving a rook or losing one on its home square drops that right.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10", {"e1g1"}, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 6 10"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 10", {"a1a8"}, "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 10"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 10", {"h8h7", "e1c1"}, "r3k3/7r/8/8/8/8/8/2KR3R b q - 7 11"},
    // En passant removes the passed pawn.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", {"e5d6"}, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 2"},
};

TEST(RulesChecker, PlayUpdatesEveryFenField) {
  for (const PlayCase& c : PLAY_CASES) {
    Position p = must_read(c.fen);
    // Stops at the first refused move, since the later ones would be played from the wrong
    // position.
    for (const char* m : c.moves) ASSERT_TRUE(play(p, m)) << c.fen << " " << m;
    EXPECT_EQ(fen(p), c.after) << c.fen;
  }
}

TEST(RulesChecker, PlayRefusesAnIllegalMoveAndLeavesThePosition) {
  Position p = Position::start();
  // Mixes well-formed moves that break a rule (a pawn going three squares, castling through own
  // pieces, moving the other side's pawn, landing on an own piece) with text that isn't a move,
  // including a good move with a trailing space.
  for (const char* m : {"e2e5", "e1g1", "e7e5", "a1a2", "", "e2e4 ", "zz"}) {
    EXPECT_FALSE(play(p, m)) << m;
    // One position serves the whole loop, so it must be unchanged after each refusal for the next
    // one to mean anything.
    EXPECT_EQ(p, Position::start()) << m;
  }
}

TEST(RulesChecker, KeyNamesTheEnPassantSquareOnlyWhenACaptureIsPossible) {
  Position p = Position::start();
  ASSERT_TRUE(play(p, "e2e4"));
  // The FEN records e3 after any double step, but no black pawn stands on d4 or f4 to capture
  // there, so the key writes a dash. The key also stops after four fields.
  EXPECT_EQ(fen(p), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(key(p), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");

  const Position capturable = must_read("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2");
  EXPECT_EQ(key(capturable), "4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  // A pinned capturer makes the square irrelevant: same key as without it.
  const Position pinned = must_read("4r1k1/8/8/3pP3/8/8/8/4K3 w - d6 0 2");
  // Taking on d6 would open the e-file from the rook on e8 to the king on e1. The capture is
  // illegal, so the square must not make two otherwise equal positions look different.
  EXPECT_EQ(key(pinned), key(must_read("4r1k1/8/8/3pP3/8/8/8/4K3 w - - 0 2")));
  // The counters are not part of it.
  EXPECT_EQ(key(must_read("4k3/8/8/8/8/8/8/4K3 w - - 0 1")), key(must_read("4k3/8/8/8/8/8/8/4K3 w - - 37 90")));
}

TEST(RulesChecker, ReadsFenAndWritesItBack) {
  // The texts must come back character for character, including partial castling rights and an en
  // passant square that has its pawn.
  for (const char* text : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                           "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b Kq e3 0 3"}) {
    const auto p = Position::from_fen(text);
    ASSERT_TRUE(p.has_value()) << text;
    EXPECT_EQ(fen(*p), text);
  }
  // The two counters may be left out and are then written as 0 and 1.
  EXPECT_EQ(fen(must_read("4k3/8/8/8/8/8/8/4K3 b - -")), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  // An en passant square with no double-stepped pawn in front of it is dropped.
  EXPECT_EQ(fen(must_read("4k3/8/8/8/8/8/8/4K3 w - d6 0 1")), "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
}

// A wrong-rank en passant square is refused, unlike the d6 with no pawn in the test above, which
// is only dropped: with White to move the square must lie on the sixth rank, and e3 does not.
TEST(RulesChecker, RejectsMalformedOrImpossibleFen) {
  // The final row is impossible because White is to move while the rook on h8 already attacks the
  // king on e8 along an open rank.
  for (const char* text : {
           "",
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",          // fields missing
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",             // seven ranks
           "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // nine files
           "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // seven files
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",    // unknown piece
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",    // side
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",    // castling letter
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1",      // repeated right
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",   // e.p. rank for white
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",    // counter
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 7",  // extra field
           "8/8/8/8/8/8/8/4K3 w - - 0 1",                                 // no black king
           "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                              // two white kings
           "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                              // pawn on the last rank
           "4k2R/8/8/8/8/8/8/4K3 w - - 0 1",                              // side not to move in check
       })
    EXPECT_FALSE(Position::from_fen(text).has_value()) << text;
}

}  // namespace
}  // namespace valmo::testing::rules
