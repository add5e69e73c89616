// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Search interruption: the poll's reading of input lines and of the clock in this process,
// and "stop", "quit", "isready", the end of input and the clock rule on the real binary while
// it searches.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine_session.h"
#include "hash/hash.h"
#include "rules.h"
#include "search/interrupt.h"
#include "search/io.h"
#include "search/records.h"
#include "search_fixture.h"

namespace valmo {
namespace {

using testing::ProgramEnded;

class Poll : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    search_state.stop_search = 0;
    search_state.time_limit = -20.0;
    read_clock(search_clock);
    search_clock.start_ticks = search_clock.now_ticks;
  }

  // Runs one poll over the given pending input; the exit status when the poll ended the
  // program, else -1.
  int poll_over(const std::string& input) {
    pending = input;
    input_from_memory(pending.data(), pending.size());
    try {
      poll(search_state);
    } catch (const ProgramEnded& e) {
      return e.status;
    }
    return -1;
  }

  std::string pending;
};

TEST_F(Poll, OnlyTheExactLinesStopAndQuitAct) {
  struct Case {
    const char* input;
    bool end_of_input_stops;
    uint8_t stop;
    const char* output;
    int status;
  };
  const Case cases[] = {
      {"stop\n", false, 1, "", -1},
      {"quit\n", false, 0, "Valmo: quit command. I am terminated.\n", 1},
      {"stop\r\n", false, 0, "", -1},
      {" stop\n", false, 0, "", -1},
      {"stopp\n", false, 0, "", -1},
      {"STOP\n", false, 0, "", -1},
      {"quit \n", false, 0, "", -1},
      {"isready\n", false, 0, "", -1},
      {"position startpos\n", false, 0, "", -1},
      {"\n", true, 0, "", -1},                // an empty line is not the end of input
      {"", false, 0, "", -1},                 // end of input: a depth or clock search goes on
      {"", true, 1, "", -1},                  // an infinite search ends with its input
  };
  for (const Case& c : cases) {
    search_state.stop_search = 0;
    interrupt_guards.stop_at_end_of_input = c.end_of_input_stops;
    EXPECT_EQ(poll_over(c.input), c.status) << c.input;
    EXPECT_EQ(search_state.stop_search, c.stop) << c.input;
    EXPECT_EQ(output.take(), c.output) << c.input;
    if (c.status == 1) {
      EXPECT_EQ(hash_table.p_hash_moves, nullptr) << "the table is released before leaving";
      send("uci");
      output.take();
    }
  }
}

TEST_F(Poll, EachPollReadsOneLine) {
  pending = "isready\nstop\n";
  input_from_memory(pending.data(), pending.size());
  poll(search_state);
  EXPECT_EQ(search_state.stop_search, 0u);
  poll(search_state);
  EXPECT_EQ(search_state.stop_search, 1u);
  EXPECT_EQ(output.take(), "");
}

TEST_F(Poll, TheClockStopsTheSearchOnlyPastAPositiveLimit) {
  struct Case {
    double used_seconds;  // processor time of the iteration so far
    double time_limit;
    double mover_clock;       // the side to move's clock when the clocks decide the budget, else 0
    double since_go_seconds;  // processor time since the go line
    uint8_t stop;
  };
  const Case cases[] = {
      {5, 1, 0, 5, 1},
      {5, 100, 0, 5, 0},
      {5, 0, 0, 5, 0},
      {5, -20, 0, 5, 0},
      // Half of the mover's own clock is the most a search on the clocks may use.
      {3, -20, 4, 3, 1},
      {3, -20, 8, 3, 0},
      {3, 100, 5, 3, 1},
      {30, -20, 0, 30, 0},
  };
  for (const Case& c : cases) {
    search_state.stop_search = 0;
    search_state.time_limit = c.time_limit;
    const int64_t now = process_time_micros();
    search_clock.start_ticks = now - int64_t(c.used_seconds * 1e6);
    interrupt_guards.clock_seconds = c.mover_clock;
    interrupt_guards.go_ticks = now - int64_t(c.since_go_seconds * 1e6);
    EXPECT_EQ(poll_over(""), -1);
    EXPECT_EQ(search_state.stop_search, c.stop) << c.used_seconds << " " << c.time_limit << " " << c.mover_clock;
  }
}

TEST_F(Poll, ThePollStepPollsOnThe50002ndHorizonEntryAndThenEvery50001st) {
  pending = "stop\nstop\n";
  input_from_memory(pending.data(), pending.size());
  SearchState& st = search_state;
  st.poll_count = 0;
  for (const unsigned expected : {50002u, 50001u}) {
    st.stop_search = 0;
    unsigned entries = 0;
    while (!st.stop_search && entries < 200000) {
      poll_step(st);
      ++entries;
    }
    EXPECT_EQ(entries, expected);
  }
}

// The real engine over pipes, with its input kept open so that lines can follow while it
// searches. Reads wait with generous bounds; nothing here measures time.
class EngineProcess {
 public:
  explicit EngineProcess(const std::string& path) {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe)) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, 2);
      for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], null_fd}) close(fd);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    signal(SIGPIPE, SIG_IGN);
  }
  ~EngineProcess() {
    close_input();
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  void send(const std::string& text) {
    size_t done = 0;
    while (in_ >= 0 && done < text.size()) {
      const ssize_t n = write(in_, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
  }
  void close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // Reads until `needle` appears at or after `from` in the output, the output ends or the
  // bound passes. True when it appeared.
  bool wait_for(const std::string& needle, size_t from = 0, double seconds = 120) {
    const auto deadline = deadline_after(seconds);
    while (output_.find(needle, from) == std::string::npos) {
      if (!read_some(deadline)) return false;
    }
    return true;
  }

  // Reads to the end of the output and returns the exit status (-1 when the bound passed).
  int finish(double seconds = 120) {
    const auto deadline = deadline_after(seconds);
    while (read_some(deadline)) {
    }
    if (!eof_) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& output() const { return output_; }

 private:
  static std::chrono::steady_clock::time_point deadline_after(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }

  bool read_some(std::chrono::steady_clock::time_point deadline) {
    if (eof_) return false;
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, int(left * 1000) + 1) <= 0) return true;
    char buf[65536];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) {
      eof_ = true;
      return false;
    }
    output_.append(buf, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool eof_ = false, reaped_ = false;
  std::string output_;
};

size_t count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The move of the only "bestmove" line.
std::string bestmove_of(const std::string& output) {
  const size_t at = output.find("bestmove ");
  if (at == std::string::npos) return "";
  return output.substr(at + 9, output.find('\n', at) - at - 9);
}

constexpr const char* GO_INFINITE = "uci\nposition startpos\ngo infinite\n";

TEST(Interruption, StopEndsAnInfiniteSearchWithItsBestMoveAndTheLoopGoesOn) {
  EngineProcess engine(testing::engine_path());
  engine.send(GO_INFINITE);
  ASSERT_TRUE(engine.wait_for("info  nps")) << engine.output();
  engine.send("stop\n");
  ASSERT_TRUE(engine.wait_for("bestmove ")) << engine.output();
  engine.send("isready\n");
  ASSERT_TRUE(engine.wait_for("readyok \n\n"));
  engine.close_input();
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(count(engine.output(), "bestmove "), 1u);
  EXPECT_TRUE(testing::rules::is_legal(testing::rules::Position::start(), bestmove_of(engine.output())))
      << bestmove_of(engine.output());
  // The stopped iteration is still reported just before the best move.
  const std::string& out = engine.output();
  const size_t best = out.find("bestmove ");
  const size_t last_info = out.rfind("info  nps", best);
  ASSERT_NE(last_info, std::string::npos);
  EXPECT_EQ(out.find('\n', last_info) + 1, best);
}

TEST(Interruption, QuitDuringASearchEndsTheProgramWithItsMessageAndNoBestMove) {
  EngineProcess engine(testing::engine_path());
  engine.send(GO_INFINITE);
  ASSERT_TRUE(engine.wait_for("info  nps")) << engine.output();
  engine.send("quit\n");
  EXPECT_EQ(engine.finish(), 1);
  const std::string& out = engine.output();
  const std::string message = "Valmo: quit command. I am terminated.\n";
  ASSERT_GE(out.size(), message.size());
  EXPECT_EQ(out.substr(out.size() - message.size()), message);
  EXPECT_EQ(count(out, "Valmo: quit command."), 1u);
  EXPECT_EQ(out.find("bestmove"), std::string::npos);
}

TEST(Interruption, IsreadyDuringASearchIsDroppedWithoutAnswer) {
  EngineProcess engine(testing::engine_path());
  engine.send(GO_INFINITE);
  // Deep enough that the search polls often, then one more iteration after the "isready".
  ASSERT_TRUE(engine.wait_for(" depth 10 seldepth ")) << engine.output();
  engine.send("isready\n");
  ASSERT_TRUE(engine.wait_for(" depth 11 seldepth "));
  // Should the "stop" still land in one read with the "isready", sending it again makes the
  // next poll see it.
  bool stopped = false;
  for (int attempt = 0; attempt < 30 && !stopped; ++attempt) {
    engine.send("stop\n");
    stopped = engine.wait_for("bestmove ", 0, 4);
  }
  ASSERT_TRUE(stopped);
  engine.close_input();
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(engine.output().find("readyok"), std::string::npos);
}

TEST(Interruption, AStopReadTogetherWithTheGoLineWaitsForMoreInput) {
  EngineProcess engine(testing::engine_path());
  // One write: the command loop takes the "stop" into its buffer along with the "go" line, so
  // the descriptor shows nothing new to the search's readiness test.
  engine.send(std::string(GO_INFINITE) + "stop\n");
  ASSERT_TRUE(engine.wait_for(" depth 11 seldepth ")) << engine.output();
  EXPECT_EQ(engine.output().find("bestmove"), std::string::npos);
  const size_t before = engine.output().size();
  engine.send("isready\n");  // now the next poll reads the buffered "stop"
  ASSERT_TRUE(engine.wait_for("bestmove ", before));
  ASSERT_TRUE(engine.wait_for("readyok \n\n", before)) << "the isready is answered by the command loop";
  EXPECT_LT(engine.output().find("bestmove ", before), engine.output().find("readyok", before));
  engine.close_input();
  EXPECT_EQ(engine.finish(), 0);
}

TEST(Interruption, EndOfInputDuringAnInfiniteSearchEndsItAsStopWouldThenTheProgram) {
  {
    EngineProcess engine(testing::engine_path());
    engine.send(GO_INFINITE);
    ASSERT_TRUE(engine.wait_for("info  nps")) << engine.output();
    engine.close_input();
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_EQ(count(engine.output(), "bestmove "), 1u);
    EXPECT_EQ(engine.output().substr(engine.output().rfind('\n', engine.output().size() - 2) + 1, 9), "bestmove ");
  }
  // The whole input written and closed before the search starts.
  const testing::ProcessResult r = testing::run_process(testing::engine_path(), {}, GO_INFINITE, 120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count(r.output, "bestmove "), 1u);
  EXPECT_TRUE(testing::rules::is_legal(testing::rules::Position::start(), bestmove_of(r.output)));
}

// The end of input does not cut a search with a depth limit short: every iteration is printed.
TEST(Interruption, ADepthSearchRunsToItsDepthAfterTheInputHasEnded) {
  struct Case {
    const char* input;
    unsigned depth;
  };
  const Case cases[] = {
      {"uci\nposition startpos\ngo depth 6\n", 6},
      {"uci\nposition startpos\ngo depth 10\n", 10},
  };
  for (const Case& c : cases) {
    const testing::ProcessResult r = testing::run_process(testing::engine_path(), {}, c.input, 120);
    EXPECT_FALSE(r.timed_out) << c.input;
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_EQ(count(r.output, "info  nps"), c.depth) << c.input;
    EXPECT_NE(r.output.find(" depth " + std::to_string(c.depth) + " seldepth "), std::string::npos) << c.input;
    EXPECT_EQ(count(r.output, "bestmove "), 1u) << c.input;
  }
  // The depth-10 search polls: a line after its go line is read by the search and dropped.
  const testing::SessionResult s = testing::run_session("uci\nposition startpos\ngo depth 10\nisready\n");
  EXPECT_EQ(s.output.find("readyok"), std::string::npos);
  EXPECT_EQ(count(s.output, "info  nps"), 10u);
}

// On the clocks the search never uses more than half of the mover's clock, even with an
// increment that would allot it minutes.
TEST(Interruption, ASearchOnTheClocksEndsWithinHalfTheMoversClock) {
  const char* scripts[] = {
      "uci\nposition startpos\ngo wtime 100 winc 100000\n",
      "uci\nposition startpos moves e2e4\ngo btime 100 binc 100000\n",
      "uci\nposition startpos\ngo wtime 100 btime 100 winc 100000 binc 100000\n",
  };
  for (const char* script : scripts) {
    EngineProcess engine(testing::engine_path());
    engine.send(script);  // input stays open: only the clock can end this search
    EXPECT_TRUE(engine.wait_for("bestmove ", 0, 240)) << script;
    engine.send("quit\n");
    EXPECT_EQ(engine.finish(), 1) << script;
  }
}

}  // namespace
}  // namespace valmo
