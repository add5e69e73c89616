// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search_fixture.h"

#include "hash/hash.h"
#include "io/input.h"
#include "search/records.h"
#include "search/search.h"
#include "uci/command_loop.h"
#include "uci/standard_loop.h"

namespace valmo::testing {

// Puts the engine into a known state for each test and hands it commands the way its loops do.
// EngineTest resets the engine and sends uci first; StandardEngineTest then resets again and talks
// through the standard dispatcher. SearchTest sets a position and calls the search functions
// directly, so its setup must run before search.
void fill_path_keys(uint64_t root_key) { start_search(search_state, root_key, -20.0, InterruptGuards{}); }

void start_search_records(uint64_t root_key) {
  start_search(search_state, root_key, -20.0, InterruptGuards{});
  start_iteration(search_state, 1);
}

void EngineTest::SetUp() {
  reset_engine();
  input_from_memory("", 0);
  clear_board(board);
  send("uci");
  // Discards the reply to uci, so a test sees only output it caused itself.
  output.take();
}

void EngineTest::TearDown() {
  input_from_descriptor(0);
  reset_engine();
}

void EngineTest::send(const std::string& line) { dispatch_command(board, line.data(), line.size()); }

void StandardEngineTest::SetUp() {
  EngineTest::SetUp();
  fresh();
}

void StandardEngineTest::fresh() {
  reset_engine();
  clear_board(board);
  set_up_engine(board);
}

std::string StandardEngineTest::talk(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) dispatch_standard_command(board, line.data(), line.size());
  return output.take();
}

void SearchTest::setup(const std::string& fen) {
  send("position fen " + fen);
  ASSERT_EQ(output.take(), "") << fen;
  // Both the material totals and the root key are taken from the board, so the position must be in
  // place first.
  compute_material(board);
  start_search_records(board.hash_key);
}

int32_t SearchTest::search(bool white, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply, uint8_t pv,
                           uint8_t in_check, uint8_t no_null) {
  search_state.key_history.path_key[ply] = board.hash_key;
  const Node node{depth, ply, MOVE_QUIET, pv != 0, in_check != 0, no_null != 0};
  return white ? search_white(search_state, board, alpha, beta, node) : search_black(search_state, board, alpha, beta, node);
}

unsigned SearchTest::stored_entries() {
  unsigned n = 0;
  // The mask is itself the last valid index, hence the inclusive bound.
  for (uint64_t i = 0; i <= hash_table.index_mask; ++i)
    if (hash_table.p_hash_moves[i].move_lock || hash_table.p_hash_moves[i].score_lock) ++n;
  return n;
}

}  // namespace valmo::testing
