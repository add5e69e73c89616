// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Search interruption: the poll's reading of input lines and of the clocks in this process,
// the half-clock cap on a clock the test drives, and "stop", "quit", "isready", the end of
// input and the clock rule on the real binary while it searches.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine_session.h"
#include "hash/hash.h"
#include "io/clock.h"
#include "io/input.h"
#include "protocol_texts.h"
#include "rules.h"
#include "search/interrupt.h"
#include "search/records.h"
#include "search_fixture.h"
#include "uci/search_lines.h"

namespace valmo {
namespace {

using testing::ProgramEnded;
using testing::READYOK;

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

class Poll : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine.search.input = {host.get(), host->record().poll};  // as valmo's go command installs it
    engine.search.stop_search = 0;
    engine.search.time_limit = -20.0;
    read_clock(engine.search.clock);
    engine.search.clock.start_ticks = engine.search.clock.now_ticks;
  }

  // Runs one poll over the given pending input; the exit status when the poll ended the
  // program, else -1.
  int poll_over(const std::string& input) {
    pending = input;
    input_from_memory(pending.data(), pending.size());
    try {
      poll(engine.search);
    } catch (const ProgramEnded& e) {
      return e.status;
    }
    return -1;
  }

  std::string pending;
  std::unique_ptr<ValmoHost> host = std::make_unique<ValmoHost>(engine.table, valmo->shown);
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
      {"isready\n", false, 0, READYOK, -1},
      {"isready now\n", false, 0, READYOK, -1},  // matched by its beginning, as between searches
      {" isready\n", false, 0, "", -1},
      {"position startpos\n", false, 0, "", -1},
      {"\n", true, 0, "", -1},                // an empty line is not the end of input
      {"", false, 0, "", -1},                 // end of input: a depth or clock search goes on
      {"", true, 1, "", -1},                  // an infinite search ends with its input
  };
  for (const Case& c : cases) {
    engine.search.stop_search = 0;
    engine.search.guards.stop_at_end_of_input = c.end_of_input_stops;
    EXPECT_EQ(poll_over(c.input), c.status) << c.input;
    EXPECT_EQ(engine.search.stop_search, c.stop) << c.input;
    EXPECT_EQ(output.take(), c.output) << c.input;
    if (c.status == 1) {
      EXPECT_EQ(engine.table.p_hash_moves, nullptr) << "the table is released before leaving";
      send("uci");
      output.take();
    }
  }
}

TEST_F(Poll, EachPollReadsOneLine) {
  pending = "isready\nstop\n";
  input_from_memory(pending.data(), pending.size());
  poll(engine.search);
  EXPECT_EQ(engine.search.stop_search, 0u);
  EXPECT_EQ(output.take(), READYOK);
  poll(engine.search);
  EXPECT_EQ(engine.search.stop_search, 1u);
  EXPECT_EQ(output.take(), "");
}

// Lines that came in the same read as an earlier line wait in the reader's buffer, where the
// descriptor's readiness test cannot see them; the poll reads them all the same, one a poll.
TEST_F(Poll, ALineHeldInTheReadersBufferIsReadWithoutTheDescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = "go infinite\nisready\nstop\n";
  ASSERT_EQ(write(fds[1], text.data(), text.size()), ssize_t(text.size()));
  input_from_descriptor(fds[0]);
  char line[LINE_CAPACITY];
  size_t length = 0;
  ASSERT_TRUE(read_line(line, length));  // takes all three lines from the pipe
  EXPECT_FALSE(poll_input()) << "the pipe is empty now";
  poll(engine.search);
  EXPECT_EQ(output.take(), READYOK);
  EXPECT_EQ(engine.search.stop_search, 0u);
  poll(engine.search);
  EXPECT_EQ(engine.search.stop_search, 1u);
  // A piece of a line is not a line: the poll takes it from the descriptor and keeps it until
  // its newline comes, a later poll.
  engine.search.stop_search = 0;
  ASSERT_EQ(write(fds[1], "sto", 3), 3);
  poll(engine.search);
  EXPECT_EQ(engine.search.stop_search, 0u);
  EXPECT_FALSE(poll_input()) << "the piece was taken";
  ASSERT_EQ(write(fds[1], "p\n", 2), 2);
  poll(engine.search);
  EXPECT_EQ(engine.search.stop_search, 1u);
  close(fds[1]);
  close(fds[0]);
  input_from_memory("", 0);
}

// A wall clock the test sets; every reading is counted.
int64_t test_wall_now = 0;
int64_t test_wall_step = 0;  // added after every reading
unsigned test_wall_readings = 0;
int64_t test_wall_clock() {
  ++test_wall_readings;
  const int64_t now = test_wall_now;
  test_wall_now += test_wall_step;
  return now;
}

class WallClockOfTheTest {
 public:
  explicit WallClockOfTheTest(int64_t step) {
    test_wall_now = 1000000000;
    test_wall_step = step;
    test_wall_readings = 0;
    previous_ = set_wall_clock(test_wall_clock);
  }
  ~WallClockOfTheTest() { set_wall_clock(previous_); }

 private:
  WallClock previous_;
};

TEST_F(Poll, TheClocksStopTheSearchOnlyPastTheirLimits) {
  struct Case {
    double used_seconds;   // processor time of the iteration so far
    double time_limit;
    double half_clock;     // half of the mover's clock when the clocks decide the budget, else 0
    double since_go;       // wall time since the go line
    uint8_t iteration_depth;
    uint8_t stop;
  };
  const Case cases[] = {
      {5, 1, 0, 5, 2, 1},
      {5, 100, 0, 5, 2, 0},
      {5, 0, 0, 5, 2, 0},
      {5, -20, 0, 5, 2, 0},
      // Half of the mover's own clock on the wall is the most a search on the clocks may use,
      // however little processor time it had.
      {0, -20, 2, 3, 2, 1},
      {0, -20, 2, 2.000001, 9, 1},
      {0, -20, 2, 2, 2, 0},
      {3, -20, 4, 3, 2, 0},
      {0, 100, 0.0005, 1, 2, 1},
      // Never inside the first iteration: its move is the one the search falls back on.
      {0, -20, 0.0005, 1000, 1, 0},
      {30, -20, 0, 30, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.used_seconds << " " << c.time_limit << " " << c.half_clock << " "
                                      << c.since_go << " depth " << int(c.iteration_depth));
    WallClockOfTheTest clock(0);
    engine.search.stop_search = 0;
    engine.search.time_limit = c.time_limit;
    engine.search.iteration_depth = c.iteration_depth;
    engine.search.clock.start_ticks = process_time_micros() - int64_t(c.used_seconds * 1e6);
    engine.search.guards.deadline_micros = int64_t(c.half_clock * 1e6);
    engine.search.guards.origin_micros = test_wall_now - int64_t(c.since_go * 1e6);
    EXPECT_EQ(poll_over(""), -1);
    EXPECT_EQ(engine.search.stop_search, c.stop);
  }
}

// The whole road of a go line on the clocks, with a wall clock that moves a fixed step at each
// reading: the search ends at the first reading past half the mover's clock, never before its
// first iteration is complete, and its best move is a legal move of the position.
TEST(HalfClockCap, ASearchOnTheClocksEndsAtTheFirstReadingPastHalfTheMoversClock) {
  struct Case {
    const char* fen;   // nullptr: the start position
    const char* move;  // one move played from there, or ""
    const char* go;
    int64_t half_clock_micros;
    int64_t step_micros;
  };
  const Case cases[] = {
      // Increments that allot minutes to an iteration, so that only the cap ends these.
      {nullptr, "", "go wtime 60 btime 60 winc 100000 binc 100000", 30000, 1000},
      {nullptr, "", "go wtime 1000 btime 1000 winc 100000 binc 100000", 500000, 20000},
      {nullptr, "e2e4", "go wtime 5000 btime 400 winc 0 binc 90000", 200000, 3000},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1", "", "go btime 120 binc 50000", 60000, 700},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "", "go wtime 2000 winc 60000", 1000000, 9000},
      // The first iteration outlasts the whole clock: it still completes, and nothing follows.
      {nullptr, "", "go wtime 1 btime 1", 500, 100000},
      {nullptr, "d2d4", "go wtime 1 btime 1", 500, 100000},
  };
  for (const Case& c : cases) {
    std::string position = c.fen ? std::string("position fen ") + c.fen : "position startpos";
    if (*c.move) position += std::string(" moves ") + c.move;
    SCOPED_TRACE(position + " / " + c.go);
    namespace rules = testing::rules;
    rules::Position pos = c.fen ? *rules::Position::from_fen(c.fen) : rules::Position::start();
    if (*c.move) {
      ASSERT_TRUE(rules::play(pos, c.move));
    }

    WallClockOfTheTest clock(c.step_micros);
    const int64_t go_reading = test_wall_now;
    const testing::SessionResult r = testing::run_session("uci\n" + position + "\n" + c.go + "\n");
    EXPECT_EQ(r.status, 0);
    // Readings: the go line's, then one after each completed iteration and every 1024th horizon
    // entry from the second iteration on, up to and including the first past the cap.
    const int64_t last = go_reading + int64_t(test_wall_readings - 1) * c.step_micros;
    EXPECT_GT(last - go_reading, c.half_clock_micros);
    EXPECT_LE(last - c.step_micros - go_reading, c.half_clock_micros);
    EXPECT_NE(r.output.find(" depth 1 seldepth "), std::string::npos) << "the first iteration is reported";
    EXPECT_EQ(count(r.output, "bestmove "), 1u);
    EXPECT_TRUE(rules::is_legal(pos, bestmove_of(r.output))) << bestmove_of(r.output);
    if (c.half_clock_micros < c.step_micros) {
      EXPECT_EQ(count(r.output, "info  nps"), 1u) << "only the first iteration runs";
    }
  }
}

// Depth, move time and infinite searches never read the wall clock after the go line, so the
// cap cannot change them.
TEST(HalfClockCap, DepthMovetimeAndInfiniteSearchesDoNotReadTheWallClock) {
  for (const char* go : {"go depth 7", "go depth 6 wtime 1 btime 1", "go movetime 50", "go infinite",
                         "go wtime 1 btime 1 infinite"}) {
    SCOPED_TRACE(go);
    WallClockOfTheTest clock(3600000000);
    const testing::SessionResult r = testing::run_session(std::string("uci\nposition startpos\n") + go + "\n");
    EXPECT_EQ(test_wall_readings, 1u);
    EXPECT_EQ(count(r.output, "bestmove "), 1u);
  }
}

TEST_F(Poll, ThePollStepPollsOnThe50002ndHorizonEntryAndThenEvery50001st) {
  pending = "stop\nstop\n";
  input_from_memory(pending.data(), pending.size());
  SearchState& st = engine.search;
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

// "isready" during a search is answered where the poll reads it, amid the search's lines, and
// the search goes on to the end its limit gives.
TEST(Interruption, IsreadyDuringASearchIsAnsweredOnceAtAPollAndTheSearchGoesOn) {
  for (const char* position : {"position startpos", "position startpos moves e2e4",
                               "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1"}) {
    SCOPED_TRACE(position);
    const testing::SessionResult r = testing::run_session(std::string("uci\n") + position + "\ngo depth 10\nisready\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.output, "readyok"), 1u);
    const size_t ready = r.output.find(READYOK);
    ASSERT_NE(ready, std::string::npos);
    EXPECT_LT(r.output.find("info  nps"), ready) << "read by the search, not by the command loop after it";
    EXPECT_NE(r.output.find(" depth 10 seldepth ", ready), std::string::npos) << "the search went on to its depth";
    EXPECT_EQ(count(r.output, "info  nps"), 10u);
    EXPECT_EQ(r.output.substr(ready - 1, 1), "\n") << "the answer is a line of its own";
  }
  // The real engine, its input open: an infinite search answers and runs on until "stop".
  EngineProcess engine(testing::engine_path());
  engine.send("uci\nposition startpos moves g1f3\ngo infinite\n");
  ASSERT_TRUE(engine.wait_for(" depth 8 seldepth ")) << engine.output();
  engine.send("isready\n");
  ASSERT_TRUE(engine.wait_for(READYOK)) << engine.output();
  const size_t ready = engine.output().find(READYOK);
  ASSERT_TRUE(engine.wait_for("info  nps", ready)) << "a later iteration ends after the answer";
  EXPECT_EQ(engine.output().find("bestmove"), std::string::npos);
  engine.send("stop\n");
  ASSERT_TRUE(engine.wait_for("bestmove ", ready)) << engine.output();
  engine.close_input();
  EXPECT_EQ(engine.finish(), 0);
  EXPECT_EQ(count(engine.output(), "readyok"), 1u);
}

// Lines written in one piece with the go line reach the command loop's read together with it;
// the search still sees them at its first poll: "isready" is answered there and "stop" ends a
// search that nothing else would end.
TEST(Interruption, IsreadyAndStopWrittenWithTheGoLineAreSeenByTheSearch) {
  const char* positions[] = {"position startpos", "position startpos moves e2e4"};
  const char* gos[] = {"go infinite", "go depth 40", "go wtime 600000 btime 600000 winc 1000 binc 1000"};
  for (const char* position : positions) {
    for (const char* go : gos) {
      SCOPED_TRACE(std::string(position) + " / " + go);
      EngineProcess engine(testing::engine_path());
      engine.send("uci\n" + std::string(position) + "\n" + go + "\nisready\nstop\n");
      ASSERT_TRUE(engine.wait_for("bestmove ")) << engine.output();
      const std::string& out = engine.output();
      const size_t ready = out.find(READYOK);
      ASSERT_NE(ready, std::string::npos);
      EXPECT_LT(ready, out.find("bestmove ")) << "answered during the search";
      EXPECT_EQ(out.find(" depth 12 seldepth "), std::string::npos) << "stopped at an early poll";
      engine.close_input();
      EXPECT_EQ(engine.finish(), 0);
      EXPECT_EQ(count(engine.output(), "readyok"), 1u);
      EXPECT_EQ(count(engine.output(), "bestmove "), 1u);
    }
  }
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
  const testing::SessionResult s = testing::run_session("uci\nposition startpos\ngo depth 10\nhello\n");
  EXPECT_EQ(s.output.find("WARNING"), std::string::npos);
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
