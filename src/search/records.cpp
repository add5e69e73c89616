// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search/records.h"

#include <cstring>

#include "io/clock.h"
#include "search/interrupt.h"

namespace valmo {

void start_search(SearchState& st, uint64_t root_key, double time_limit, const InterruptGuards& guards) {
  st.time_limit = time_limit;
  st.guards = guards;
  for (unsigned i = 0; i < MAX_PLY; ++i) st.key_history.path_key[i] = i;
  st.key_history.path_key[0] = root_key;
  st.poll_count = 0;
  // A node limit is the most a search may count: it is looked at on every horizon entry, and
  // the moves still made after the stop (each child returns at once) are not counted. Without
  // one every legal move made counts, as the iteration's node figure has always had it.
  st.guard_mask = guards.node_limit > 0 ? 0 : GUARD_MASK;
  st.node_limited = guards.node_limit > 0 ? 1 : 0;
  st.stop_search = 0;
  st.stop_line_read = false;
  st.completed_nodes = 0;
}

void start_iteration(SearchState& st, uint8_t d) {
  // searched_nodes adds both counters to completed_nodes, so a finished iteration's counts must be
  // added there before this call.
  st.root_nodes = 0;
  st.nodes = 0;
  // Restarting here makes time_limit count per iteration, while the wall deadline runs on.
  st.clock.start_ticks = process_time_micros();
  st.iteration_depth = d;
  std::memset(st.killer_1, 0, sizeof st.killer_1);
  std::memset(st.killer_2, 0, sizeof st.killer_2);
  st.null_move_on = 1;
}

}  // namespace valmo
