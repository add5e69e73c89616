// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The Windows programs under wine, each behind valmo-pipe-parent so that it reads a Windows
// pipe as it does under a GUI. Every conversation is held with the Linux program of this build
// too: the two transcripts must be the same bytes, with the speed figures (nps, time) left
// out, and where a search is stopped by time or by "stop" (so its depth depends on speed) the
// lines a GUI waits for must be the same. The Windows build is looked for in
// VALMO_WINDOWS_BUILD (by default build-windows of this checkout), the wine prefix in
// WINEPREFIX or the build's wineprefix folder; without them or without wine the tests are
// skipped, unless VALMO_REQUIRE_WINDOWS is set (the Windows test script sets it).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "engine_session.h"
#include "protocol_texts.h"

namespace valmo::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool exists(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0;
}

bool required() {
  const char* r = std::getenv("VALMO_REQUIRE_WINDOWS");
  return r && *r && std::strcmp(r, "0") != 0;
}

// One step of a conversation: text written as it is, then either a pause or a wait for the
// line that begins with `until`, within `within` of the write.
struct Step {
  std::string text;
  const char* until = nullptr;
  std::chrono::milliseconds within = 30s;
  std::chrono::milliseconds pause = 0ms;
  std::chrono::milliseconds at_least = 0ms;  // the awaited line may not come sooner
};

struct Transcript {
  std::string output;
  int status = -1;
  std::string failure;  // what went wrong on the way, empty when nothing did
};

Transcript converse(const std::vector<std::string>& argv, const std::vector<Step>& steps,
                    std::chrono::milliseconds startup) {
  const std::string dir = make_temp_dir("valmo-windows");
  Transcript t;
  {
    ChildProcess p(argv, dir);
    if (!p.started()) {
      t.failure = "cannot start " + argv[0];
      return t;
    }
    bool first = true;
    for (const Step& step : steps) {
      const Clock::time_point sent = Clock::now();
      p.send_text(step.text);
      if (step.until) {
        // The first wait also waits for wine to start the pair.
        const std::chrono::milliseconds bound = step.within + (first ? startup : 0ms);
        for (;;) {
          const auto line = p.read_line(bound);
          if (!line) {
            t.failure = std::string("no line beginning \"") + step.until + "\" within " +
                        std::to_string(bound.count()) + " ms of \"" + step.text + "\"\n" + p.transcript_tail();
            break;
          }
          t.output += *line + "\n";
          if (line->rfind(step.until, 0) != 0) continue;
          const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
          if (!first && (took > step.within || took < step.at_least))
            t.failure = std::string("\"") + step.until + "\" after " + std::to_string(took.count()) + " ms";
          break;
        }
        first = false;
        if (!t.failure.empty()) break;
      }
      std::this_thread::sleep_for(step.pause);
    }
    p.close_input();
    while (const auto line = p.read_line(30s)) t.output += *line + "\n";
    t.status = p.wait_exit(30s);
  }
  remove_tree(dir);
  return t;
}

std::string without_speed(const std::string& output) {
  static const std::regex speed(" (nps|time) [0-9]+");
  return std::regex_replace(output, speed, " $1 N");
}

// The lines a GUI waits for: all but the search's own info lines, with the move of a bestmove
// left out.
std::string protocol_lines(const std::string& output) {
  std::string out;
  for (const std::string& line : split_lines(output)) {
    if (line.rfind("info ", 0) == 0 && line.rfind("info string ", 0) != 0) continue;
    if (line.empty()) continue;
    out += (line.rfind("bestmove ", 0) == 0 ? "bestmove" : line) + "\n";
  }
  return out;
}

enum class Compare { SAME_BYTES, SAME_PROTOCOL_LINES };

struct Case {
  const char* name;
  const char* program;  // valmo or valmo-uci
  std::vector<Step> steps;
  Compare compare;
  const char* expected_start;  // the Windows transcript begins with these bytes
  int status;
};

class WindowsPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VALMO_WINDOWS_BUILD");
    build_ = build && *build ? build : VALMO_WINDOWS_BUILD_DEFAULT;
    std::string missing;
    if (!exists(build_ + "/valmo.exe") || !exists(build_ + "/valmo-pipe-parent.exe"))
      missing = "no Windows build at " + build_ + " (cmake --preset windows && cmake --build --preset windows)";
    else if (std::system("command -v wine >/dev/null 2>&1") != 0)
      missing = "no wine";
    else if (!std::getenv("WINEPREFIX") && !exists(build_ + "/wineprefix"))
      missing = "no wine prefix at " + build_ + "/wineprefix (scripts/test-windows.sh makes it) and no WINEPREFIX";
    if (missing.empty()) {
      setenv("WINEPREFIX", (build_ + "/wineprefix").c_str(), 0);
      setenv("WINEDEBUG", "-all", 0);
      return;
    }
    if (required()) FAIL() << missing;
    GTEST_SKIP() << missing;
  }

  std::vector<std::string> windows_argv(const std::string& program) const {
    return {"wine", build_ + "/valmo-pipe-parent.exe", build_ + "/" + program + ".exe"};
  }

  std::string build_;
};

const std::string START = "uci\nposition startpos\n";

TEST_F(WindowsPrograms, HoldTheConversationsOfTheLinuxPrograms) {
  const std::string handshake_ready = std::string(UCI_REPLY) + READYOK;
  const Case cases[] = {
      {"handshake and isready", "valmo", {{"uci\n", "uciok"}, {"isready\n", "readyok"}}, Compare::SAME_BYTES,
       handshake_ready.c_str(), 0},
      {"a depth search", "valmo", {{"uci\nposition startpos moves e2e4 e7e5\ngo depth 8\n", "bestmove"}},
       Compare::SAME_BYTES, UCI_REPLY, 0},
      {"a depth search, standard form", "valmo-uci",
       {{"uci\n", "uciok"}, {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\n"
                             "go depth 6\n", "bestmove"}},
       Compare::SAME_BYTES, "id name Valmo", 0},
      {"stop during an infinite search", "valmo",
       {{START + "go infinite\n", "info", 30s, 500ms}, {"stop\n", "bestmove", 2s}, {"isready\n", "readyok"}},
       Compare::SAME_PROTOCOL_LINES, UCI_REPLY, 0},
      {"stop during an infinite search, standard form", "valmo-uci",
       {{START + "go infinite\n", "info", 30s, 500ms}, {"stop\n", "bestmove", 2s}},
       Compare::SAME_PROTOCOL_LINES, "id name Valmo", 0},
      // Between searches the reader waits for the rest of the line; during a search the poll
      // keeps the piece and the search goes on until the line is whole.
      {"lines in two writes", "valmo",
       {{"uci\nis", nullptr, 0ms, 300ms},
        {"ready\n", "readyok"},
        {"position startpos\ngo infinite\nst", "info", 30s, 500ms},
        {"op\n", "bestmove", 2s}},
       Compare::SAME_PROTOCOL_LINES, handshake_ready.c_str(), 0},
      {"go movetime ends on time", "valmo", {{START + "go movetime 1000\n", "bestmove", 4s, 0ms, 900ms}},
       Compare::SAME_PROTOCOL_LINES, UCI_REPLY, 0},
      {"go movetime ends on time, standard form", "valmo-uci",
       {{"uci\n", "uciok"}, {"position startpos\ngo movetime 1000\n", "bestmove", 4s, 0ms, 900ms}},
       Compare::SAME_PROTOCOL_LINES, "id name Valmo", 0},
      {"quit", "valmo", {{"uci\n", "uciok"}, {"isready\nquit\n"}}, Compare::SAME_BYTES, handshake_ready.c_str(), 1},
      {"quit, standard form", "valmo-uci", {{"uci\n", "uciok"}, {"quit\n"}}, Compare::SAME_BYTES, "id name Valmo", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string native = std::string(c.program) == "valmo" ? engine_path() : standard_engine_path();
    const Transcript linux_run = converse({native}, c.steps, 0ms);
    const Transcript windows_run = converse(windows_argv(c.program), c.steps, 30s);
    ASSERT_EQ(linux_run.failure, "") << "the Linux program";
    EXPECT_EQ(windows_run.failure, "");
    EXPECT_EQ(windows_run.output.rfind(c.expected_start, 0), 0u) << windows_run.output;
    if (c.compare == Compare::SAME_BYTES)
      EXPECT_EQ(without_speed(windows_run.output), without_speed(linux_run.output));
    else
      EXPECT_EQ(protocol_lines(windows_run.output), protocol_lines(linux_run.output));
    EXPECT_EQ(linux_run.status, c.status);
    EXPECT_EQ(windows_run.status, c.status);
  }
}

}  // namespace
}  // namespace valmo::testing
