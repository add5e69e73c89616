// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search_fixture.h"

#include <new>

#include "hash/hash.h"
#include "io/input.h"
#include "search/records.h"
#include "search/search.h"
#include "uci/command_loop.h"
#include "uci/standard_loop.h"

namespace valmo::testing {

void fill_path_keys(SearchState& records, uint64_t root_key) { start_search(records, root_key, -20.0, InterruptGuards{}); }

void start_search_records(SearchState& records, uint64_t root_key) {
  start_search(records, root_key, -20.0, InterruptGuards{});
  start_iteration(records, 1);
}

void EngineTest::SetUp() {
  reset_process_tables();
  input_from_memory("", 0);
  send("uci");
  output.take();
}

void EngineTest::TearDown() { input_from_descriptor(0); }

void EngineTest::send(const std::string& line) { dispatch_command(*valmo, line.data(), line.size()); }

void StandardEngineTest::SetUp() {
  EngineTest::SetUp();
  fresh();
}

void StandardEngineTest::fresh() {
  reset_process_tables();
  // A new record in the place of the old: the references to its parts stay good.
  standard->~StandardEngine();
  new (standard.get()) StandardEngine;
  set_up_engine(*standard);
}

std::string StandardEngineTest::talk(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) dispatch_standard_command(*standard, line.data(), line.size());
  return output.take();
}

void SearchTest::setup(const std::string& fen) {
  send("position fen " + fen);
  ASSERT_EQ(output.take(), "") << fen;
  compute_material(board);
  start_search_records(engine.search, board.hash_key);
}

int32_t SearchTest::search(bool white, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply, uint8_t pv,
                           uint8_t in_check, uint8_t no_null) {
  engine.search.key_history.path_key[ply] = board.hash_key;
  const Node node{depth, ply, MOVE_QUIET, pv != 0, in_check != 0, no_null != 0};
  return white ? search_white(engine.search, board, alpha, beta, node) : search_black(engine.search, board, alpha, beta, node);
}

unsigned SearchTest::stored_entries() const {
  unsigned n = 0;
  for (uint64_t i = 0; i <= engine.table.index_mask; ++i)
    if (engine.table.p_hash_moves[i].move_lock || engine.table.p_hash_moves[i].score_lock) ++n;
  return n;
}

}  // namespace valmo::testing
