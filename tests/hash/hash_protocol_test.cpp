// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The table as the command loop drives it: "uci" makes a 1 MB table, "setoption" echoes and
// resizes, "ucinewgame" empties it, "go" advances its age; and the fatal lines of a table
// that is missing or cannot be allocated, byte for byte from the real program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "deepening/engine.h"
#include "board/bitboard.h"
#include "engine_session.h"
#include "hash/hash.h"
#include "protocol_texts.h"
#include "uci/command_loop.h"

namespace valmo::testing {
namespace {

// Windows-1251 bytes, each text followed by a blank.
constexpr const char* NOTHING_TO_RELEASE =
    "\xEE\xF1\xE2\xEE\xE1\xEE\xE6\xE4\xE0\xF2\xFC\x20\xED\xE5\xF7\xE5\xE3\xEE\x20\n";
constexpr const char* NO_MEMORY = "\xEF\xE0\xEC\xFF\xF2\xE8\x20\xED\xE5\xF2\x20\n";

std::string echo(const std::string& value, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += "hash_value = " + value + "\n";
  return out;
}

TEST(HashProtocol, RealProgramEchoesResizesAndEndsOnAMissingTable) {
  struct Case {
    const char* what;
    std::string input;
    std::string output;
    int status;
  };
  const std::string uci = UCI_REPLY;
  const Case cases[] = {
      {"resize echoes twice", "uci\nsetoption name Hash value 32\nisready\n", uci + echo("32", 2) + "readyok \n\n", 0},
      {"value 0 echoes once", "uci\nsetoption name Hash value 0\n", uci + echo("0", 1), 0},
      {"value 65536 has low bits 0", "uci\nsetoption name Hash value 65536\n", uci + echo("65536", 1), 0},
      {"text after the number", "uci\nsetoption name Hash value 16 MB\n", uci + echo("16", 2), 0},
      {"negative value", "uci\nsetoption name Hash value -65534\n", uci + echo("-65534", 2), 0},
      {"lower-case name is ignored", "uci\nsetoption name hash value 32\nsetoption name Hash\n", uci, 0},
      {"value 0 before uci is harmless", "setoption name Hash value 0\nisready\n", echo("0", 1) + "readyok \n\n", 0},
      {"resize before uci", "setoption name Hash value 5\nisready\n", echo("5", 2) + NOTHING_TO_RELEASE, 1},
      {"search before uci", "position startpos\ngo depth 1\nisready\n",
       "Hash::look_hash_move  p_hash_moves == NULL \n", 1},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run_process(engine_path(), {}, c.input);
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.output, c.output) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
  }
}

// Under an address-space limit of about 300 MB the 1024 MB table (768 MB of entries) cannot
// be had; the program says so and ends.
TEST(HashProtocol, RealProgramReportsAnUnobtainableTable) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer runtime cannot start under this address-space limit";
#endif
  const std::string script = "ulimit -v 300000 && exec '" + engine_path() + "'";
  const ProcessResult r =
      run_process("/bin/sh", {"-c", script}, "uci\nsetoption name Hash value 1024\nisready\n");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.output, std::string(UCI_REPLY) + echo("1024", 2) + NO_MEMORY);
  EXPECT_EQ(r.status, 1);
}

class HashCommands : public ::testing::Test {
 protected:
  void SetUp() override { reset_process_tables(); }

  std::string command(const std::string& line) {
    OutputCapture capture;
    ExitCatcher catcher;
    dispatch_command(valmo, line.data(), line.size());
    return capture.take();
  }

  ValmoEngine valmo;
  Engine& engine = valmo.engine;
};

// The number after "Hash value" and one separator is read like atoi; its low 16 bits,
// clamped to 1 ... 1024, are the size. A value whose low 16 bits are 0 changes nothing.
TEST_F(HashCommands, SetoptionSizeIsTheLow16BitsClamped) {
  struct Case {
    const char* value;
    const char* echoed;
    int echoes;
    uint64_t entries;  // after starting from the 3 MB table of 131072 entries
  };
  const Case cases[] = {
      {"16", "16", 2, 524288},
      {"65537", "65537", 2, 32768},
      {"65538", "65538", 2, 65536},
      {"131088", "131088", 2, 524288},  // 2 x 65536 + 16
      {"-65534", "-65534", 2, 65536},   // low 16 bits 2
      {"2000", "2000", 2, 33554432},    // clamped to 1024
      {"  12abc", "12", 2, 524288},
      {"0", "0", 1, 131072},
      {"65536", "65536", 1, 131072},
      {"x", "0", 1, 131072},
  };
  for (const Case& c : cases) {
    command("uci");
    command("setoption name Hash value 3");
    ASSERT_EQ(engine.table.index_mask + 1, 131072u);
    engine.table.age = 9;
    const std::string line = std::string("setoption name Hash value ") + c.value;
    EXPECT_EQ(command(line), echo(c.echoed, c.echoes)) << line;
    EXPECT_EQ(engine.table.index_mask + 1, c.entries) << line;
    EXPECT_EQ(engine.table.age, 9) << line;
  }
  command("uci");
  EXPECT_EQ(command("setoption name Hash value"), echo("0", 1));
}

// Every "uci" brings back the 1 MB table, whatever size was set before; "ucinewgame" keeps
// the size but empties the table and resets the age; each "go" advances the age.
TEST_F(HashCommands, UciResetsTheSizeAndUcinewgameEmptiesTheTable) {
  SessionResult r = run_session_on(valmo, "uci\nsetoption name Hash value 32\n");
  EXPECT_EQ(r.output, std::string(UCI_REPLY) + echo("32", 2));
  EXPECT_EQ(engine.table.index_mask, 1048575u);
  r = run_session_on(valmo, "uci\nsetoption name Hash value 32\nuci\n");
  EXPECT_EQ(engine.table.index_mask, 32767u);

  r = run_session_on(valmo, "uci\nsetoption name Hash value 2\nposition startpos\ngo depth 2\ngo depth 1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(engine.table.age, 2);
  uint64_t used = 0;
  for (uint64_t i = 0; i <= engine.table.index_mask; ++i)
    used += engine.table.p_hash_moves[i].move_lock != 0 || engine.table.p_hash_moves[i].score_lock != 0;
  EXPECT_GT(used, 0u) << "the searches stored nothing";

  EXPECT_EQ(command("ucinewgame"), "");
  EXPECT_EQ(engine.table.age, 0);
  EXPECT_EQ(engine.table.index_mask, 65535u);
  for (uint64_t i = 0; i <= engine.table.index_mask; ++i) {
    ASSERT_EQ(engine.table.p_hash_moves[i].move_lock, 0u) << "slot " << i;
    ASSERT_EQ(engine.table.p_hash_moves[i].score_lock, 0u) << "slot " << i;
  }
}

}  // namespace
}  // namespace valmo::testing
