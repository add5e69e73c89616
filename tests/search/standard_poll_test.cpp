// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The standard form's reading of input during a search and while a search holds its bestmove:
// commands by their first word, quit with status 0, ponderhit starting the clocks the go line
// carried, and the node limit looked at on every horizon entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine_session.h"
#include "hash/hash.h"
#include "io/clock.h"
#include "io/input.h"
#include "search/interrupt.h"
#include "search/records.h"
#include "search_fixture.h"
#include "uci/go.h"
#include "uci/search_lines.h"

namespace valmo {
namespace {

using testing::ProgramEnded;

int64_t wall_now = 0;
int64_t fixed_wall_clock() { return wall_now; }

class StandardPoll : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine.search.input = {host.get(), host->record().poll};  // as valmo-uci's go command installs it
    previous_clock_ = set_wall_clock(fixed_wall_clock);
    wall_now = 50000000;
    engine.search.stop_search = 0;
    engine.search.time_limit = -20.0;
    engine.search.guards = InterruptGuards{};
    read_clock(engine.search.clock);
    engine.search.clock.start_ticks = engine.search.clock.now_ticks;
  }
  void TearDown() override {
    set_wall_clock(previous_clock_);
    EngineTest::TearDown();
  }

  std::unique_ptr<StandardHost> host = std::make_unique<StandardHost>(engine.table, 0, 1u);

  void input(const std::string& text) {
    pending_ = text;
    input_from_memory(pending_.data(), pending_.size());
  }

  // The exit status when the call ended the program, else -1.
  template <typename Call>
  int ends(Call call) {
    try {
      call();
    } catch (const ProgramEnded& e) {
      return e.status;
    }
    return -1;
  }

  WallClock previous_clock_ = nullptr;
  std::string pending_;
};

TEST_F(StandardPoll, CommandsAreTheirLinesFirstWord) {
  struct Case {
    const char* input;
    uint8_t stop;
    const char* output;
    int status;
  };
  const Case cases[] = {
      {"stop\n", 1, "", -1},
      {"  stop \r\n", 1, "", -1},
      {"stop now\n", 1, "", -1},
      {"stopp\n", 0, "", -1},
      {"isready\n", 0, "readyok\n", -1},
      {"isready\r\n", 0, "readyok\n", -1},
      {"isreadyfoo\n", 0, "", -1},
      {"ponderhit\n", 0, "", -1},  // not pondering: nothing happens
      {"position startpos\n", 0, "", -1},
      {"quit\n", 0, "", 0},
      {" quit\r\n", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    engine.search.stop_search = 0;
    input(c.input);
    EXPECT_EQ(ends([this] { poll(engine.search); }), c.status);
    EXPECT_EQ(engine.search.stop_search, c.stop);
    EXPECT_EQ(output.take(), c.output);
    if (c.status == 0) {
      EXPECT_EQ(engine.table.p_hash_moves, nullptr) << "the table is released before leaving";
      send("uci");
      output.take();
    }
  }
}

TEST_F(StandardPoll, PonderhitStartsTheCarriedClocksNow) {
  struct Case {
    int64_t deadline;  // of the carried search, 0 for none
    double time_limit;
  };
  const Case cases[] = {
      {500000, 0.3},
      {0, -20.0},
  };
  for (const Case& c : cases) {
    InterruptGuards& g = engine.search.guards;
    g.origin_micros = wall_now - 2000000;  // the go line came 2 s before the ponderhit
    g.pondering = true;
    g.deadline_micros = 0;
    g.ponderhit_deadline_micros = c.deadline;
    g.ponderhit_time_limit = c.time_limit;
    engine.search.time_limit = -20.0;
    engine.search.clock.start_ticks = 0;
    const int64_t before = process_time_micros();
    input("ponderhit\n");
    poll(engine.search);
    EXPECT_FALSE(g.pondering);
    EXPECT_EQ(engine.search.time_limit, c.time_limit);
    EXPECT_EQ(g.deadline_micros, c.deadline) << "counted from the ponderhit";
    EXPECT_EQ(g.origin_micros, wall_now);
    EXPECT_GE(engine.search.clock.start_ticks, before) << "the iteration's processor time counts from the ponderhit";
    EXPECT_EQ(engine.search.stop_search, 0u);
    // A second ponderhit changes nothing.
    g.deadline_micros = 7;
    input("ponderhit\n");
    poll(engine.search);
    EXPECT_EQ(g.deadline_micros, 7);
  }
}

TEST_F(StandardPoll, AHeldBestmoveWaitsForStop) {
  struct Case {
    const char* input;
    bool pondering, until_stop;
    const char* output;
    const char* left;  // the first line a read finds afterwards, or "" at end of input
    int status;
  };
  const Case cases[] = {
      {"isready\ngo depth 3\nponderhit\nstop\nisready\n", false, true, "readyok\n", "isready", -1},
      {"isready\nponderhit\nstop\n", true, false, "readyok\n", "stop", -1},
      {"ponderhit\nisready\nstop\nnext\n", true, true, "readyok\n", "next", -1},
      {"isready\n", false, true, "readyok\n", "", -1},  // end of input
      {"isready\nquit\nstop\n", false, true, "readyok\n", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    SearchResult result{};
    result.pondering = c.pondering;
    input(c.input);
    EXPECT_EQ(ends([&] { wait_for_stop(*host, c.until_stop, result); }), c.status);
    EXPECT_EQ(output.take(), c.output);
    if (c.status == 0) {
      send("uci");
      output.take();
      continue;
    }
    char line[LINE_CAPACITY];
    size_t length = 0;
    read_line(line, length);
    EXPECT_EQ(std::string(line), c.left);
    EXPECT_FALSE(result.pondering);
  }
}

// The limit is looked at on every 1024th horizon entry, never in the first iteration, against
// the nodes of the whole search.
// A level's node figure is the most a move may take: the count is looked at on every horizon
// entry, and the first iteration is spared.
TEST_F(StandardPoll, TheNodeLimitStopsTheSearchAtTheFirstHorizonEntryThatReachesIt) {
  struct Case {
    uint64_t limit, completed, nodes;
    uint8_t iteration;
    unsigned entries_to_stop;  // 0: no stop within 5000 entries
  };
  const Case cases[] = {
      {1000, 600, 400, 2, 1},
      {1000, 600, 399, 2, 0},
      {1000, 0, 5000, 1, 0},
      {1, 0, 1, 3, 1},
      {0, 10, 10, 3, 0},  // no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.limit << " " << c.completed << " " << c.nodes);
    InterruptGuards guards{};
    guards.node_limit = c.limit;
    start_search(engine.search, 0, -20.0, guards);
    engine.search.completed_nodes = c.completed;
    engine.search.root_nodes = 0;
    engine.search.nodes = c.nodes;
    engine.search.iteration_depth = c.iteration;
    unsigned entries = 0;
    while (!engine.search.stop_search && entries < 5000) {
      poll_step(engine.search);
      ++entries;
    }
    EXPECT_EQ(engine.search.stop_search ? entries : 0u, c.entries_to_stop);
  }
}

}  // namespace
}  // namespace valmo
