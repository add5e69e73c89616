// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The command loop: matching of command words by prefix and in order, unknown lines, the ways
// the loop ends, and the length a line may have; in process and on the real binary.
#include <gtest/gtest.h>

#include <string>

#include "engine_session.h"
#include "protocol_texts.h"

namespace valmo::testing {
namespace {

TEST(CommandLoop, CommandWordsMatchByPrefixInOrder) {
  struct Case {
    const char* input;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {"ucinewgame\n", "", 0},
      {"uci\nucinewgame\n", UCI_REPLY, 0},
      {"uci\n", UCI_REPLY, 0},
      {"ucifoo\n", UCI_REPLY, 0},
      {"uci \n", UCI_REPLY, 0},
      {"ucinewgam\n", UCI_REPLY, 0},
      {" uci\n", UNKNOWN, 0},
      {"UCI\n", UNKNOWN, 0},
      {"uc\n", UNKNOWN, 0},
      {"isready\n", READYOK, 0},
      {"isreadyfoo\n", READYOK, 0},
      {"isread\n", UNKNOWN, 0},
      {"setoption name Hash value 0\n", "hash_value = 0\n", 0},
      {"setoptionfoo\n", "", 0},
      {"positionxyz\nisready\n", READYOK, 0},
      // Any line beginning with "go" is a go command: without limits it ends the program.
      {"gox\n", "Valmo: illegal go command. I am terminated.\n", 1},
      {"g\n", UNKNOWN, 0},
      {"stop\n", UNKNOWN, 0},
      {"ponderhit\n", UNKNOWN, 0},
      {"\n", UNKNOWN, 0},
      {"quit\n", "", 1},
      {"quitxyz\nisready\n", "", 1},
      {" quit\nisready\n", std::string(UNKNOWN) + READYOK, 0},
      {"qui\nisready\n", std::string(UNKNOWN) + READYOK, 0},
      {"", "", 0},
      {"isready", READYOK, 0},
      {"isready\nquit", READYOK, 1},
  };
  for (const Case& c : cases) {
    const SessionResult r = run_session(c.input);
    EXPECT_EQ(r.output, c.output) << "input: " << c.input;
    EXPECT_EQ(r.status, c.status) << "input: " << c.input;
  }
}

TEST(CommandLoop, BinaryDispatchesTheSameWay) {
  struct Case {
    const char* input;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {"ucinewgame\nucifoo\n uci\nstop\n\nisready\n",
       std::string(UCI_REPLY) + UNKNOWN + UNKNOWN + UNKNOWN + READYOK, 0},
      {"isready\nquitxyz\nisready\n", READYOK, 1},
      {"uci\nisready", std::string(UCI_REPLY) + READYOK, 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_process(engine_path(), {}, c.input, 30.0);
    ASSERT_FALSE(r.timed_out) << c.input;
    EXPECT_EQ(r.output, c.output) << "input: " << c.input;
    EXPECT_EQ(r.errors, "") << "input: " << c.input;
    EXPECT_EQ(r.status, c.status) << "input: " << c.input;
  }
}

// A line of 65533 characters is read whole; a longer one ends the loop as end of input does,
// quietly and with status 0, and nothing after it is read.
TEST(CommandLoop, LongestLine) {
  struct Case {
    size_t length;  // of the first line, which begins with "isready"
    std::string output;
  };
  const Case cases[] = {
      {65532, std::string(READYOK) + READYOK},
      {65533, std::string(READYOK) + READYOK},
      {65534, ""},
      {65535, ""},
      {200000, ""},
  };
  for (const Case& c : cases) {
    const std::string input = "isready" + std::string(c.length - 7, 'x') + "\nisready\n";
    const SessionResult in_process = run_session(input);
    EXPECT_EQ(in_process.output, c.output) << c.length;
    EXPECT_EQ(in_process.status, 0) << c.length;
    const ProcessResult binary = run_process(engine_path(), {}, input, 30.0);
    ASSERT_FALSE(binary.timed_out) << c.length;
    EXPECT_EQ(binary.output, c.output) << c.length;
    EXPECT_EQ(binary.status, 0) << c.length;
  }
  // An unknown line at the limit is still an unknown command.
  EXPECT_EQ(run_session(std::string(65533, 'x') + "\n").output, UNKNOWN);
}

}  // namespace
}  // namespace valmo::testing
