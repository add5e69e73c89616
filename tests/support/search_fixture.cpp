// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search_fixture.h"

#include <cstring>

#include "hash/hash.h"
#include "io/input.h"
#include "search/records.h"
#include "search/search.h"
#include "uci/command_loop.h"

namespace valmo::testing {

void fill_path_keys(uint64_t root_key) {
  for (unsigned i = 0; i < MAX_PLY; ++i) search_state.key_history.path_key[i] = i;
  search_state.key_history.path_key[0] = root_key;
}

void start_search_records(uint64_t root_key) {
  SearchState& st = search_state;
  st.stop_search = 0;
  st.poll_count = 0;
  st.nodes = 0;
  st.null_move_on = 1;
  st.time_limit = -20.0;
  fill_path_keys(root_key);
  std::memset(search_state.killer_1, 0, sizeof search_state.killer_1);
  std::memset(search_state.killer_2, 0, sizeof search_state.killer_2);
}

void EngineTest::SetUp() {
  reset_engine();
  input_from_memory("", 0);
  clear_board(board);
  send("uci");
  output.take();
}

void EngineTest::TearDown() {
  input_from_descriptor(0);
  reset_engine();
}

void EngineTest::send(const std::string& line) { dispatch_command(board, line.data(), line.size()); }

void SearchTest::setup(const std::string& fen) {
  send("position fen " + fen);
  ASSERT_EQ(output.take(), "") << fen;
  compute_material(board);
  start_search_records(board.hash_key);
}

int32_t SearchTest::search(bool white, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply, uint8_t pv,
                           uint8_t in_check, uint8_t no_null) {
  search_state.key_history.path_key[ply] = board.hash_key;
  return white ? search_white(search_state, board, alpha, beta, depth, ply, MOVE_QUIET, pv, in_check, no_null)
               : search_black(search_state, board, alpha, beta, depth, ply, MOVE_QUIET, pv, in_check, no_null);
}

unsigned SearchTest::stored_entries() {
  unsigned n = 0;
  for (uint64_t i = 0; i <= hash_table.index_mask; ++i)
    if (hash_table.p_hash_moves[i].move_lock || hash_table.p_hash_moves[i].score_lock) ++n;
  return n;
}

}  // namespace valmo::testing
