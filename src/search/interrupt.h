// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Search interruption: every 50001 horizon entries the search looks at standard input and
// at the processor clock. "stop" or an exhausted time limit raise the stop flag; "quit" ends
// the program; "isready" is answered and the search goes on; in the standard form "ponderhit"
// starts the clocks of a pondering search. A search on the clocks also keeps within half of
// the mover's own clock on the wall, and a search with a node limit within that limit, both
// looked at about every thousand horizon entries.
#pragma once

#include <cstdint>

#include "io/clock.h"
#include "search/records.h"

namespace valmo {

// The answer to "isready", between searches and during one: valmo's and the standard form's.
inline constexpr char READY_REPLY[] = "readyok \n\n";
inline constexpr char STANDARD_READY_REPLY[] = "readyok\n";

inline void read_clock(SearchClock& clock) { clock.now_ticks = process_time_micros(); }
inline double elapsed_seconds(const SearchClock& clock) {
  const double e = double(clock.now_ticks - clock.start_ticks) / 1000000.0;
  return e > 0.01 ? e : 0.01;
}

// True once the wall time since the go line has passed half of the mover's clock (never when
// no such cap is in force).
bool half_clock_passed(const SearchState& state);

// The cap inside an iteration. The first iteration always completes, so that the best move is
// one searched in this position whatever the clock says.
inline void check_half_clock(SearchState& state) {
  if (state.iteration_depth > 1 && half_clock_passed(state)) state.stop_search = 1;
}

// The node limit inside an iteration; like the half-clock cap it spares the first iteration.
inline void check_node_limit(SearchState& state) {
  if (state.iteration_depth > 1 && searched_nodes(state) >= state.guards.node_limit) state.stop_search = 1;
}

// Reads one line if a whole one is buffered or input is ready, then the clocks.
void poll(SearchState& state);

// Counts a horizon entry; polls on the 50002nd after the start of a search and then every
// 50001st, and looks at the wall clock every 1024th while the half-clock cap is in force and at
// the node count while a node limit is.
inline void poll_step(SearchState& state) {
  if (state.poll_count > 50000) {
    poll(state);
    state.poll_count = 0;
  }
  ++state.poll_count;
  if ((state.poll_count & 1023) == 0 && (state.guards.half_clock_micros > 0 || state.guards.node_limit > 0)) {
    if (state.guards.half_clock_micros > 0) check_half_clock(state);
    if (state.guards.node_limit > 0) check_node_limit(state);
  }
}

// "ponderhit" during a "go ponder" search: from now on the search runs on the clocks its go
// line carried, its time limit counted from this moment, its own clock's half from the wall
// clock now. Outside pondering it does nothing.
void ponderhit(SearchState& state);

// The standard form's infinite or pondering search that ended by itself (a mate found, the
// last depth searched) keeps its bestmove until "stop", or until "ponderhit" when it ponders and
// the search the ponder line carried is not infinite itself (`until_stop`). Reads lines until
// then, answering "isready" and ending the program on "quit"; returns at end of input too.
void wait_for_stop(SearchState& state, bool until_stop);

}  // namespace valmo
