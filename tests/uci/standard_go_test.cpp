// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The standard form's go line: valmo's limits, and nodes, mate and ponder; a line without any
// limit is an infinite search. A node limit alone puts no limit on the time.
#include <gtest/gtest.h>

#include "deepening/iterative_deepening.h"
#include "uci/go.h"

namespace valmo {
namespace {

TEST(StandardGo, TheLineGivesItsLimits) {
  struct Case {
    const char* line;
    int32_t depth;
    int64_t nodes;
    bool infinite, ponder, until_stop;
    double wtime;
  };
  const Case cases[] = {
      {"go", -1, -1, true, false, true, -1},
      {"go infinite", -1, -1, true, false, true, -1},
      {"go movestogo 30", -1, -1, true, false, true, -1},
      {"go searchmoves e2e4 d2d4", -1, -1, true, false, true, -1},
      {"go depth 6", 6, -1, false, false, false, -1},
      {"go nodes 5000", -1, 5000, false, false, false, -1},
      {"go nodes 5000 depth 3", 3, 5000, false, false, false, -1},
      {"go mate 1", 1, -1, false, false, false, -1},
      {"go mate 3", 5, -1, false, false, false, -1},
      {"go mate 0", 1, -1, false, false, false, -1},
      {"go mate 25", 49, -1, false, false, false, -1},
      {"go mate 400", 50, -1, false, false, false, -1},
      {"go depth 4 mate 5", 4, -1, false, false, false, -1},  // the smaller of the two
      {"go depth 12 mate 2", 3, -1, false, false, false, -1},
      {"go ponder", -1, -1, true, true, true, -1},
      {"go ponder wtime 5000 btime 4000 winc 10 binc 10", -1, -1, false, true, false, 5},
      {"go ponder movetime 300", -1, -1, false, true, false, -1},
      {"go wtime 1000 btime 1000", -1, -1, false, false, false, 1},
      // Clocks at or below zero are clocks: a search that moves at once, not an infinite one.
      {"go wtime -1000 btime -1000", -1, -1, false, false, false, -1},
      {"go wtime 0 btime 0", -1, -1, false, false, false, 0},
      {"go infinite nodes 20000", -1, 20000, true, false, true, -1},
      // One clock is enough of a limit, whatever the other side's.
      {"go btime 4000", -1, -1, false, false, false, -1},
      {"go winc 100 binc 100", -1, -1, true, false, true, -1},  // increments alone are no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const GoLimits g = parse_standard_go_limits(c.line, std::char_traits<char>::length(c.line));
    EXPECT_EQ(g.depth, c.depth);
    EXPECT_EQ(g.nodes, c.nodes);
    EXPECT_EQ(g.infinite, c.infinite);
    EXPECT_EQ(g.ponder, c.ponder);
    EXPECT_EQ(g.until_stop, c.until_stop);
    EXPECT_EQ(g.wtime, c.wtime);
  }
}

TEST(StandardGo, ANodeLimitAloneHasNoTimeLimit) {
  GoLimits g = parse_standard_go_limits("go nodes 100", 12);
  Allotment a = allot(g, 1, 0);
  EXPECT_EQ(a.depth_limit, 50);
  EXPECT_FALSE(a.timed);
  EXPECT_EQ(a.time_budget, -1.0);
  // With clocks or a move time the time rules as before.
  g = parse_standard_go_limits("go nodes 100 movetime 3000", 26);
  a = allot(g, 1, 0);
  EXPECT_TRUE(a.timed);
  EXPECT_DOUBLE_EQ(a.time_budget, 1.0);
}

// The standard form plans on the wall from the go line: the mover's clock less the front end's
// delay gives the budget that ends the deepening and the deadline inside an iteration (the
// smaller of 20 budgets and half the clock); a move time is a deadline of its own, less the
// delay. A depth beside them stays the last iteration. An empty or negative clock falls due at
// once (1 microsecond), after the first iteration. valmo's plan stays in processor time, with
// its half-clock cap on the wall.
TEST(StandardGo, TheTimePlanRunsOnTheWallLessTheMoveOverhead) {
  struct Case {
    const char* line;
    uint8_t colour_move;
    int32_t overhead_ms;
    bool timed;
    double budget;     // seconds, when timed
    int64_t deadline;  // microseconds from the go line, 0 none
  };
  const Case cases[] = {
      // The budget is a third of the increment plus the mover's clock, less the overhead, over
      // 80 moves: (0.1 s + 9.99 s / 80) / 3 here; 20 budgets, 1.499166 s, are the deadline.
      {"go wtime 10000 btime 10000 winc 100 binc 100", 1, 10, true, 0.074958333333, 1499166},
      {"go wtime 1000 btime 2000 winc 0 binc 50", 0, 10, true, 0.024958333333, 499166},  // (0.05 + 1.99 / 80) / 3
      {"go wtime 300 btime 300", 1, 0, true, 0.00125, 25000},  // 20 budgets of 0.3 / 80 / 3
      {"go wtime 800 btime 800 winc 600 binc 600", 1, 10, true, 0.203291666667, 395000},  // half the clock
      {"go movetime 3000", 1, 10, false, 0, 2990000},
      {"go movetime 100", 0, 0, false, 0, 100000},
      {"go movetime 3000 wtime 1000 btime 1000", 1, 10, false, 0, 495000},
      {"go movetime 5", 1, 10, false, 0, 1},
      {"go wtime -1000 btime -1000", 1, 10, true, 0, 1},
      {"go wtime 5 btime 5 winc 100 binc 100", 1, 10, true, 0.033333333333, 1},  // the increment alone
      {"go btime 5000", 1, 10, true, 0, 1},  // white's clock missing: empty
      {"go ponder wtime 1000 btime 1000", 1, 10, true, 0.004125, 82500},  // 0.99 / 80 / 3
      // A depth, a mate or "infinite" beside the clocks or a move time: the time is planned all the same.
      {"go depth 5 wtime 1000 btime 1000", 1, 10, true, 0.004125, 82500},
      {"go mate 3 wtime 1000 btime 1000", 1, 10, true, 0.004125, 82500},
      {"go infinite wtime 1000 btime 1000", 1, 10, true, 0.004125, 82500},
      {"go depth 40 movetime 200", 1, 10, false, 0, 190000},
      {"go nodes 5000", 1, 10, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GoLimits g = parse_standard_go_limits(c.line, std::char_traits<char>::length(c.line));
    g.move_overhead = c.overhead_ms / 1000.0;
    const TimePlan plan = plan_time(g, c.colour_move, 0);
    EXPECT_EQ(plan.allotment.depth_limit, g.depth_given() ? uint8_t(g.depth) : 50) << "the depth stays a limit";
    EXPECT_EQ(plan.allotment.timed, c.timed);
    if (c.timed) {
      EXPECT_NEAR(plan.allotment.time_budget, c.budget, 1e-9);
    }
    EXPECT_NEAR(double(plan.deadline_micros), double(c.deadline), 1.0);
    EXPECT_LE(plan.in_search_limit, 0.0) << "no processor-time limit: the deadline is on the wall";
  }
  // valmo: the same clocks in processor time, no delay, the half-clock cap on the wall.
  const char* line = "go wtime 2000 btime 2000 winc 100 binc 100";
  const TimePlan own = plan_time(parse_go_limits(line, std::char_traits<char>::length(line)), 1, 0);
  EXPECT_NEAR(own.allotment.time_budget, 0.041666666667, 1e-9);  // (0.1 + 2 / 80) / 3
  EXPECT_NEAR(own.in_search_limit, 0.833333333333, 1e-9);         // 20 budgets
  EXPECT_EQ(own.deadline_micros, 1000000);
}

}  // namespace
}  // namespace valmo
