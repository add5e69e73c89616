// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Move-tree counts on the standard positions, in process and through the valmo-perft tool,
// and the tool's output format and argument errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board_fixture.h"
#include "engine_session.h"
#include "board/fen.h"

namespace valmo {
namespace {

using testing::text_of;

// Counts the leaves of the legal move tree by making and unmaking moves on one shared board, then
// holds both the engine library and the command-line tool to known totals. The in-process counts
// recurse from one colour's function to the other's, and a small dispatcher picks the first by
// side to move. For the tool, the expected text is built in process from the same counts and
// compared with the captured output, so a board must first be read and made usable before any move
// is generated on it.
Bitboard setup(const std::string& fen) {
  Bitboard b = testing::read_board(fen);
  EXPECT_TRUE(make_position_usable(b)) << fen;
  return b;
}

// The leaves of the legal move tree, through the named twins the search uses.
uint64_t perft_white(Bitboard& b, int depth);
// Declared ahead because the two functions call each other, one ply each.
uint64_t perft_black(Bitboard& b, int depth);

// The generated moves may leave the own king attacked, so legality is settled only after each
// make. Depth must be at least 1; anything lower would count as 1.
uint64_t perft_white(Bitboard& b, int depth) {
  MoveList l;
  // Both generators fill the same list, so the loop below covers captures and quiet moves
  // together.
  generate_captures_white(l, b);
  generate_quiet_white(l, b);
  uint64_t n = 0;
  for (uint8_t i = 0; i < l.move_count; ++i) {
    MoveUndo undo;
    make_move_white(b, i, undo, l.moves);
    // At the last ply a legal move counts as 1 without another call. From the start position at
    // depth 2, 20 moves each add 20 replies, giving 400.
    if (!white_king_attacked(b)) n += depth > 1 ? perft_black(b, depth - 1) : 1;
    // Runs for rejected moves too, since the next move in the list is made on this same board.
    unmake_move_white(b, i, undo, l.moves);
  }
  return n;
}

uint64_t perft_black(Bitboard& b, int depth) {
  MoveList l;
  generate_captures_black(l, b);
  generate_quiet_black(l, b);
  uint64_t n = 0;
  for (uint8_t i = 0; i < l.move_count; ++i) {
    MoveUndo undo;
    make_move_black(b, i, undo, l.moves);
    if (!black_king_attacked(b)) n += depth > 1 ? perft_white(b, depth - 1) : 1;
    unmake_move_black(b, i, undo, l.moves);
  }
  return n;
}

uint64_t perft(Bitboard& b, int depth) { return b.colour_move ? perft_white(b, depth) : perft_black(b, depth); }

struct Reference {
  const char* fen;
  // Its length sets how deep the position is searched.
  std::vector<uint64_t> counts;  // depth 1, 2, ...
};

// Depths chosen to keep the whole table near a second on the x86-64 build.
const Reference REFERENCES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624, 11030083}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890, 3894594}},
};

TEST(Perft, StandardPositions) {
  for (const Reference& r : REFERENCES) {
    Bitboard b = setup(r.fen);
    // Kept to show after all the depths that every make was undone; only the occupied squares are
    // compared.
    const Bitboard before = b;
    for (size_t d = 1; d <= r.counts.size(); ++d) {
      EXPECT_EQ(perft(b, int(d)), r.counts[d - 1]) << r.fen << " depth " << d;
    }
    EXPECT_EQ(b.all_piece, before.all_piece) << r.fen;
  }
}

// The lines the tool must print: each legal root move in generation order with its count.
std::string divide(const std::string& fen, int depth) {
  Bitboard b = setup(fen);
  MoveList l;
  generate_all(l, b);
  std::ostringstream out;
  uint64_t total = 0;
  for (uint8_t i = 0; i < l.move_count; ++i) {
    MoveUndo undo;
    // Read before the make, which passes the turn to the other side; the king test and the unmake
    // still need the mover.
    const bool white = b.colour_move;
    if (white) make_move_white(b, i, undo, l.moves);
    else make_move_black(b, i, undo, l.moves);
    if (!(white ? white_king_attacked(b) : black_king_attacked(b))) {
      // The move already made uses up one ply, so the subtree gets depth - 1 and depth 1 needs no
      // subtree at all.
      const uint64_t n = depth > 1 ? perft(b, depth - 1) : 1;
      total += n;
      out << text_of(l.moves[i]) << ": " << n << "\n";
    }
    if (white) unmake_move_white(b, i, undo, l.moves);
    else unmake_move_black(b, i, undo, l.moves);
  }
  out << "\nNodes searched: " << total << "\n";
  return out.str();
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

TEST(PerftTool, StartPositionDepthOneExactly) {
  // With no FEN argument the tool counts from the start position.
  const testing::ProcessResult r = testing::run_process(testing::perft_path(), {"1"}, "");
  EXPECT_EQ(r.output,
            "b1a3: 1\nb1c3: 1\ng1f3: 1\ng1h3: 1\na2a3: 1\na2a4: 1\nb2b3: 1\nb2b4: 1\nc2c3: 1\nc2c4: 1\n"
            "d2d3: 1\nd2d4: 1\ne2e3: 1\ne2e4: 1\nf2f3: 1\nf2f4: 1\ng2g3: 1\ng2g4: 1\nh2h3: 1\nh2h4: 1\n"
            "\nNodes searched: 20\n");
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.status, 0);
}

TEST(PerftTool, LinesInGenerationOrderWithCounts) {
  struct Case {
    const char* fen;
    int depth;
    const char* first_line;
    const char* last_line;
  };
  const Case cases[] = {
      // The promotions by capture come first, queen, rook, bishop, knight.
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 1, "d7c8q: 1", "Nodes searched: 44"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, nullptr, "Nodes searched: 2039"},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, nullptr, "Nodes searched: 9467"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3, nullptr, "Nodes searched: 2812"},
  };
  for (const Case& c : cases) {
    // Checks each line against the library, while the fixed totals in the table keep a fault
    // shared by library and tool from passing unseen.
    const std::string expected = divide(c.fen, c.depth);
    // The FEN as one argument and as the shell would split it give the same output.
    std::vector<std::string> split = {std::to_string(c.depth)};
    for (const std::string& w : words(c.fen)) split.push_back(w);
    const testing::ProcessResult one = testing::run_process(testing::perft_path(), {std::to_string(c.depth), c.fen}, "");
    const testing::ProcessResult many = testing::run_process(testing::perft_path(), split, "");
    EXPECT_EQ(one.output, expected) << c.fen;
    EXPECT_EQ(many.output, expected) << c.fen;
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(many.status, 0);
    const std::vector<std::string> lines = testing::split_lines(one.output);
    // Stops here on short output, because the checks below index the first line and the last two.
    ASSERT_GE(lines.size(), 3u);
    // A null first line means that only the comparison with the expected text covers it.
    if (c.first_line) {
      EXPECT_EQ(lines.front(), c.first_line) << c.fen;
    }
    EXPECT_EQ(lines.back(), c.last_line) << c.fen;
    EXPECT_EQ(lines[lines.size() - 2], "") << c.fen;
  }
}

TEST(PerftTool, ArgumentErrorsPrintTheUsageLineAndExitWithTwo) {
  // Depths 0 and 21 are refused as numbers, 3x for its trailing letter. The last two have a good
  // depth, so the board is at fault: one has no kings, the other a first rank of nine squares
  // (4+1+3+1).
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"0"},
      {"21"},
      {"-1"},
      {"abc"},
      {"3x"},
      {""},
      {"1", "8/8/8/8/8/8/8/8", "w", "-", "-"},
      {"1", "4k3/8/8/8/8/8/8/4K3R", "w", "-", "-"},
  };
  for (const std::vector<std::string>& args : cases) {
    // Brackets keep an empty argument visible in a failure message.
    std::string shown;
    for (const std::string& a : args) shown += "[" + a + "]";
    const testing::ProcessResult r = testing::run_process(testing::perft_path(), args, "");
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.output, "") << shown;
    // Finding the text at position 0 is a prefix test, so the rest of the line is left open.
    EXPECT_EQ(r.errors.rfind("usage: valmo-perft DEPTH [FEN]", 0), 0u) << shown << ": " << r.errors;
    EXPECT_EQ(testing::split_lines(r.errors).size(), 1u) << shown;
  }
}

}  // namespace
}  // namespace valmo
