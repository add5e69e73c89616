// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Test support: the engine in this process after "uci", for tests that send it commands and
// call its search pieces directly, and the search-wide records as a search start leaves them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "deepening/engine.h"
#include "uci/command_loop.h"
#include "engine_session.h"
#include "uci/standard_loop.h"

namespace valmo::testing {

// The records as a search start leaves them (start_search, with no in-search time limit and
// no guards): among them every ply's path key holding its own index and ply 0 the root's key.
void fill_path_keys(SearchState& records, uint64_t root_key);

// The records as the driver sets them before its first iteration (start_search, then
// start_iteration): no stop request, the node and poll counters at 0, null moves on, no
// in-search time limit, the path keys from the root's key and no killers.
void start_search_records(SearchState& records, uint64_t root_key);

// A fresh engine record of the test's own that has answered "uci", so that the table exists,
// with an empty input, its output captured (the handshake already taken) and the end of the
// program turned into a ProgramEnded exception.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One command line, handed over as the command loop does.
  void send(const std::string& line);

  // valmo's host, as its go command installs it, for calling the driver's pieces directly.
  SearchHost valmo_host() { return host_->record(); }

  std::unique_ptr<ValmoEngine> valmo = std::make_unique<ValmoEngine>();
  Engine& engine = valmo->engine;
  Bitboard& board = engine.board;
  OutputCapture output;
  ExitCatcher exits;

 private:
  std::unique_ptr<ValmoHost> host_ = std::make_unique<ValmoHost>(engine.table, valmo->shown);
};

// EngineTest for valmo-uci's command loop, in this process: its engine record and options, in
// the place of valmo's.
class StandardEngineTest : public EngineTest {
 protected:
  void SetUp() override;
  // As valmo-uci starts: program-start state, its engine set up.
  void fresh();
  // The standard loop's answer to the lines, one after another.
  std::string talk(const std::vector<std::string>& lines);

  std::unique_ptr<StandardEngine> standard = std::make_unique<StandardEngine>();
  Engine& engine = standard->engine;
  Bitboard& board = engine.board;
};

// EngineTest for calling the search twins on positions set up from FEN texts.
class SearchTest : public EngineTest {
 protected:
  // The position from `fen`, which must print nothing, with its material totals, and the
  // records as a search start leaves them.
  void setup(const std::string& fen);

  // The node of the given side on the board. Its own key stands at its ply of the path, as
  // the parent writes it.
  int32_t search(bool white, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply, uint8_t pv, uint8_t in_check = 0,
                 uint8_t no_null = 0);

  // Table entries that hold a move or a score.
  unsigned stored_entries() const;
};

}  // namespace valmo::testing
