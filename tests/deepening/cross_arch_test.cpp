// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The x86-64 and the i386 engine print the same searches: every line equal, apart from the
// nodes-per-second figure, which depends on the machine's speed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "engine_session.h"

namespace valmo {
namespace {

std::string without_nps(const std::string& output) {
  static const std::regex nps(" nps [0-9]+");
  return std::regex_replace(output, nps, " nps N");
}

TEST(CrossArchitecture, BothBuildsPrintTheSameSearches) {
  const std::string i386 = testing::i386_engine_path();
  struct stat s;
  if (stat(i386.c_str(), &s) != 0) {
    // The full test script sets VALMO_REQUIRE_I386: there the comparison must run.
    const char* required = std::getenv("VALMO_REQUIRE_I386");
    if (required && *required && std::strcmp(required, "0") != 0)
      FAIL() << "no i386 engine at " << i386
             << " (build the i386 preset first, or configure with -DVALMO_I386_ENGINE=PATH)";
    GTEST_SKIP() << "no i386 engine at " << i386 << " (build the i386 preset to compare the two)";
  }

  const char* scripts[] = {
      "position startpos\ngo depth 11\n"
      "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\ngo depth 7\n",
      // Castling both ways, en passant and promotions on the board, searched by both sides.
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo depth 6\n"
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1\ngo depth 5\n",
      "position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1\ngo depth 6\n"
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\ngo depth 10\n",
      // Endgames with long lines, mates and a stalemate at the root.
      "position fen 8/8/8/4k3/8/8/4P3/4K3 w - - 0 1\ngo depth 14\n"
      "position fen k7/8/2K5/8/8/8/8/7R w - - 0 1\ngo depth 8\n"
      "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo depth 300\n",
      "position fen 7k/8/8/8/8/8/8/K7 w - - 0 1\ngo depth 30\n",
      // A larger table, a new game, the same position twice (the table carries over), depth 0,
      // and budgets that end after depth 4 whatever the speed.
      "setoption name Hash value 16\nucinewgame\nposition startpos moves d2d4 d7d5 c2c4\ngo depth 7\ngo depth 6\n"
      "go depth 0\ngo movetime 0\nposition startpos moves g1f3\ngo wtime 5000\n",
      // A game long enough for the repetition rules and the clock divisor.
      "position startpos moves g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 e2e4\ngo depth 7\n",
  };
  for (const char* script : scripts) {
    const std::string input = std::string("uci\n") + script;
    const testing::ProcessResult a = testing::run_process(testing::engine_path(), {}, input, 300);
    const testing::ProcessResult b = testing::run_process(i386, {}, input, 300);
    EXPECT_FALSE(a.timed_out || b.timed_out) << script;
    EXPECT_EQ(a.status, 0) << script;
    EXPECT_EQ(b.status, a.status) << script;
    EXPECT_NE(a.output.find("bestmove "), std::string::npos) << script;
    EXPECT_EQ(without_nps(b.output), without_nps(a.output)) << script;
  }
}

}  // namespace
}  // namespace valmo
