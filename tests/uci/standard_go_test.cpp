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
    EXPECT_FALSE(g.no_limit() && !g.nodes_given()) << "no go line of the standard form is without a limit";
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

}  // namespace
}  // namespace valmo
