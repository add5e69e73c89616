// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The "go" command: reading the limits from the line, rejecting a line without any, the
// allotment of depth and time, how many iterations each kind of limit gives, and the table's
// age advance.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "deepening/iterative_deepening.h"
#include "engine_session.h"
#include "hash/hash.h"
#include "protocol_texts.h"
#include "search/records.h"
#include "search_fixture.h"
#include "uci/go.h"

namespace valmo {
namespace {

using testing::READYOK;
using testing::UCI_REPLY;

GoLimits limits(int32_t depth = -1, bool infinite = false, double wtime = -1.0, double btime = -1.0,
                double winc = 0.0, double binc = 0.0, double movetime = -1.0, int32_t movestogo = -1) {
  GoLimits g;
  g.depth = depth;
  g.infinite = infinite;
  g.wtime = wtime;
  g.btime = btime;
  g.winc = winc;
  g.binc = binc;
  g.movetime = movetime;
  g.movestogo = movestogo;
  return g;
}

TEST(GoParsing, EachKeywordIsReadAtItsOffsetTheWayAtoiReadsNumbers) {
  struct Case {
    const char* line;
    GoLimits expected;
  };
  const double MAX = INT32_MAX / 1000.0, MIN = INT32_MIN / 1000.0;
  const Case cases[] = {
      {"go depth 7", limits(7)},
      {"go infinite", limits(-1, true)},
      {"go movetime 3000", limits(-1, false, -1, -1, 0, 0, 3.0)},
      {"go wtime 60000 btime 50000 winc 1000 binc 2000 movestogo 30", limits(-1, false, 60, 50, 1, 2, -1, 30)},
      {"go binc 4 winc 3 btime 2 wtime 1", limits(-1, false, 0.001, 0.002, 0.003, 0.004)},
      {"go depth 6 wtime 1000", limits(6, false, 1.0)},
      {"go infinite depth 4", limits(4, true)},
      // The first occurrence counts; any one character separates the keyword from its value.
      {"go depth 3 depth 9", limits(3)},
      {"go depth=8", limits(8)},
      {"go wtime:250", limits(-1, false, 0.25)},
      // Keywords are found anywhere, also inside other text.
      {"go ponder depth 5 nodes 100 mate 3 searchmoves e2e4", limits(5)},
      {"go wtime 100btime 5", limits(-1, false, 0.1, 0.005)},
      {"go DEPTH 5 Infinite", limits()},
      // atoi: white space, a sign, digits up to the first non-digit, 0 without digits.
      {"go depth -5", limits(-5)},
      {"go depth +4", limits(4)},
      {"go depth    9", limits(9)},
      {"go depth 12abc", limits(12)},
      {"go depth x9", limits(0)},
      {"go wtime 1500.7", limits(-1, false, 1.5)},
      {"go movetime -1000", limits(-1, false, -1, -1, 0, 0, -1.0)},
      {"go wtime -1000 btime -1000", limits(-1, false, -1.0, -1.0)},
      // A keyword at the very end of the line reads as 0.
      {"go depth", limits(0)},
      {"go depth ", limits(0)},
      {"go wtime", limits(-1, false, 0.0)},
      {"go wtime 5000 winc", limits(-1, false, 5.0)},
      {"go movestogo", limits(-1, false, -1, -1, 0, 0, -1, 0)},
      // Numbers beyond 32 bits saturate.
      {"go wtime 99999999999", limits(-1, false, MAX)},
      {"go btime -99999999999", limits(-1, false, -1, MIN)},
      {"go depth 4294967296", limits(INT32_MAX)},
      {"go depth -4294967296", limits(INT32_MIN)},
  };
  for (const Case& c : cases) {
    const GoLimits g = parse_go_limits(c.line, std::string(c.line).size());
    const GoLimits& e = c.expected;
    EXPECT_EQ(g.depth, e.depth) << c.line;
    EXPECT_EQ(g.movestogo, e.movestogo) << c.line;
    EXPECT_EQ(g.infinite, e.infinite) << c.line;
    EXPECT_DOUBLE_EQ(g.wtime, e.wtime) << c.line;
    EXPECT_DOUBLE_EQ(g.btime, e.btime) << c.line;
    EXPECT_DOUBLE_EQ(g.winc, e.winc) << c.line;
    EXPECT_DOUBLE_EQ(g.binc, e.binc) << c.line;
    EXPECT_DOUBLE_EQ(g.movetime, e.movetime) << c.line;
  }
}

TEST(GoParsing, ALineWithoutDepthTimeOrInfiniteEndsTheProgram) {
  const char* lines[] = {
      "go",
      "go ponder",
      "go movestogo 30",
      "go winc 100",
      "go winc 100 binc 100",
      "go movetime -1000",
      "go wtime -1000 btime -1000",
      "go depth 255",
      "go depth 511",
      "go depth -1",
      "go depth 4294967296",  // saturates to a low byte of 0xFF
      "go nodes 1000 mate 2 searchmoves e2e4",
      "go DEPTH 5",
  };
  for (const char* line : lines) {
    const testing::ProcessResult r =
        testing::run_process(testing::engine_path(), {}, std::string("uci\nposition startpos\n") + line + "\nisready\n");
    EXPECT_EQ(r.output, std::string(UCI_REPLY) + "Valmo: illegal go command. I am terminated.\n") << line;
    EXPECT_EQ(r.status, 1) << line;
  }
}

TEST(GoParsing, LinesWithAnyLimitSearchAndReturnToTheLoop) {
  const char* lines[] = {"go depth 0", "go depth", "go wtime", "go movetime 0", "go btime 1 depth 1",
                         "go depth -4294967296"};
  for (const char* line : lines) {
    const testing::ProcessResult r =
        testing::run_process(testing::engine_path(), {}, std::string("uci\nposition startpos\n") + line + "\nisready\n");
    EXPECT_NE(r.output.find("bestmove "), std::string::npos) << line;
    EXPECT_EQ(r.output.substr(r.output.size() - std::strlen(READYOK)), READYOK) << line;
    EXPECT_EQ(r.status, 0) << line;
  }
}

TEST(Allotment, DepthThenInfiniteThenMovetimeThenTheClocks) {
  struct Case {
    const char* name;
    GoLimits g;
    uint8_t colour;
    uint16_t game_key_last;
    uint8_t depth_limit;
    double budget;
  };
  const Case cases[] = {
      {"depth", limits(7, false, 60, 60), 1, 0, 7, -1.0},
      {"depth modulo 256", limits(300), 1, 0, 44, -1.0},
      {"negative depth", limits(-5), 1, 0, 251, -1.0},
      {"depth 0", limits(0), 1, 0, 0, -1.0},
      {"depth 254", limits(254), 0, 0, 254, -1.0},
      {"depth 256", limits(256), 0, 0, 0, -1.0},
      {"depth beats infinite", limits(3, true), 1, 0, 3, -1.0},
      {"infinite", limits(-1, true), 1, 0, 50, -1.0},
      {"infinite beats movetime", limits(-1, true, 60, 60, 0, 0, 3), 1, 0, 50, -1.0},
      {"movetime", limits(-1, false, -1, -1, 0, 0, 3), 1, 0, 50, 1.0},
      {"movetime 0", limits(-1, false, -1, -1, 0, 0, 0), 0, 0, 50, 0.0},
      {"movetime beats the clocks", limits(-1, false, 60, 60, 1, 1, 3), 1, 30, 50, 1.0},
      {"white's clock, start", limits(-1, false, 60, 60), 1, 0, 50, 0.25},
      {"black's clock, start", limits(-1, false, 90, 60), 0, 0, 50, 0.25},
      // A third of the increment plus the clock shared over the moves still to come: 80 at the
      // start, one fewer every two plies of the game, never fewer than 20. So 60 s at the start
      // gives 60 / 80 / 3 = 0.25 s, and 1 s + 30 s after one ply 0.4583 s.
      {"black's clock and increment", limits(-1, false, 60, 30, 5, 1), 0, 1, 50, 0.458333333333},
      {"after 50 moves", limits(-1, false, 30, 30, 1, 0), 1, 50, 50, 0.515151515152},   // 1 + 30 / 55
      {"after 51 moves", limits(-1, false, 30, 30, 1, 0), 1, 51, 50, 0.515151515152},   // the same 55
      {"after 119 moves", limits(-1, false, 21, 21), 0, 119, 50, 0.333333333333},       // 21 / 21
      {"after 120 moves", limits(-1, false, 20, 20), 1, 120, 50, 0.333333333333},       // 20 / 20
      {"after 500 moves", limits(-1, false, 20, 20), 1, 500, 50, 0.333333333333},       // still 20
      // A clock missing from the line reads as -1 s.
      {"only black's clock, white to move", limits(-1, false, -1, 5), 1, 0, 50, -0.004166666667},
      {"only black's clock, white's increment", limits(-1, false, -1, 5, 2), 1, 0, 50, 0.6625},
      {"only white's clock, black to move", limits(-1, false, 5), 0, 0, 50, -0.004166666667},
      {"a budget of exactly -1 is not divided", limits(-1, false, -80), 1, 0, 50, -1.0},
  };
  for (const Case& c : cases) {
    const Allotment a = allot(c.g, c.colour, c.game_key_last);
    EXPECT_EQ(a.depth_limit, c.depth_limit) << c.name;
    EXPECT_NEAR(a.time_budget, c.budget, 1e-9) << c.name;
  }
}

class GoCommand : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    send("position startpos");
    output.take();
  }
};

TEST_F(GoCommand, TheInSearchLimitIsTwentyBudgets) {
  struct Case {
    const char* position;
    const char* go;
    double time_limit;
  };
  const Case cases[] = {
      {"position startpos", "go depth 2", -20.0},
      {"position startpos", "go depth 2 movetime 3000", -20.0},
      // Twenty times the budget of the allotment table above: a third of the move time, or of
      // the increment plus the clock over 80 (a missing clock reads as -1 s).
      {"position startpos", "go movetime 3", 0.02},
      {"position startpos", "go wtime 8", 0.000666666667},
      {"position startpos", "go btime 8", -0.083333333333},
      {"position startpos moves e2e4", "go btime 8 binc 2", 0.014},
  };
  for (const Case& c : cases) {
    send(c.position);
    send(c.go);
    EXPECT_NEAR(search_state.time_limit, c.time_limit, 1e-9) << c.go;
    EXPECT_NE(output.take().find("bestmove "), std::string::npos) << c.go;
  }
}

TEST_F(GoCommand, EverySearchAdvancesTheAgeFrom1To251ThenBackTo1) {
  EXPECT_EQ(hash_table.age, 0u);
  send("go depth 1");
  EXPECT_EQ(hash_table.age, 1u);
  // The search already stores with the new age.
  EXPECT_EQ(hash_table.p_hash_moves[board.hash_key & hash_table.index_mask].move_age, 1u);
  for (unsigned n = 2; n <= 251; ++n) {
    send("go depth 0");
    ASSERT_EQ(hash_table.age, n);
  }
  send("go depth 0");
  EXPECT_EQ(hash_table.age, 1u);
  send("go depth 0");
  EXPECT_EQ(hash_table.age, 2u);
  send("ucinewgame");
  EXPECT_EQ(hash_table.age, 0u);
  send("go depth 0");
  EXPECT_EQ(hash_table.age, 1u);
  send("uci");
  EXPECT_EQ(hash_table.age, 0u);
  output.take();
}

size_t iteration_lines(const std::string& output) {
  size_t n = 0;
  for (const std::string& line : testing::split_lines(output))
    if (line.rfind("info  nps ", 0) == 0) ++n;
  return n;
}

TEST(GoIterations, EachLimitGivesItsNumberOfIterations) {
  const char* stalemate = "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";  // every iteration is empty
  struct Case {
    const char* position;
    const char* go;
    size_t iterations;
  };
  const Case cases[] = {
      {"position startpos", "go depth 1", 1},
      {"position startpos", "go depth 0", 0},
      {"position startpos", "go depth 6 wtime 1000", 6},
      {"position startpos", "go depth 5 movetime 1", 5},
      // A budget at or below 0 ends the search after depth 4; the in-search limit never fires.
      {"position startpos", "go movetime 0", 4},
      {"position startpos", "go wtime 0", 4},
      {"position startpos", "go btime 5000", 4},
      {"position startpos moves e2e4", "go wtime 5000", 4},
      {stalemate, "go depth 300", 44},
      {stalemate, "go depth 300 wtime 1", 44},
      {stalemate, "go depth 60", 50},
      {stalemate, "go depth -5", 50},
      {stalemate, "go infinite", 50},
  };
  for (const Case& c : cases) {
    const std::string input = std::string("uci\n") + c.position + "\n" + c.go + "\n";
    const testing::ProcessResult r = testing::run_process(testing::engine_path(), {}, input, 120);
    EXPECT_EQ(iteration_lines(r.output), c.iterations) << c.position << " / " << c.go;
    EXPECT_NE(r.output.find("bestmove "), std::string::npos) << c.go;
    EXPECT_EQ(r.status, 0) << c.go;
  }
}

}  // namespace
}  // namespace valmo
