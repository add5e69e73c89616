// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Search interruption: every 50001 horizon entries the search takes the program loop's look at
// the input and reads the processor clock. The loop's answer may stop the search
// (stop_by_input), start a pondering search's clocks (ponderhit) or tell that the input ended.
// An exhausted time limit raises the stop flag. A search with a deadline on the wall keeps
// within it, looked at about every thousand horizon entries, and a search with a node limit
// within that limit, looked at on every one.
#pragma once

#include <bit>
#include <cstdint>

#include "io/clock.h"
#include "search/records.h"

namespace valmo {

inline void read_clock(SearchClock& clock) { clock.now_ticks = process_time_micros(); }
inline double elapsed_seconds(const SearchClock& clock) {
  const double e = double(clock.now_ticks - clock.start_ticks) / 1000000.0;
  return e > 0.01 ? e : 0.01;
}

// Wall time since the time plan's origin (the go line, or "ponderhit"), in microseconds.
int64_t wall_since_origin(const SearchState& state);

// True once the wall time since the origin has passed the deadline (never when none is in
// force).
bool deadline_passed(const SearchState& state);

// The deadline inside an iteration. The first iteration always completes, so that the best
// move is one searched in this position whatever the clock says.
inline void check_deadline(SearchState& state) {
  if (state.iteration_depth > 1 && deadline_passed(state)) state.stop_search = 1;
}

// The node limit inside an iteration; like the half-clock cap it spares the first iteration.
inline void check_node_limit(SearchState& state) {
  if (state.iteration_depth > 1 && searched_nodes(state) >= state.guards.node_limit) state.stop_search = 1;
}

// Takes the loop's look at the input and does what its answer asks; then the clocks.
void poll(SearchState& state);

// What the search does with one answer of the loop.
void take_answer(SearchState& state, InputAnswer answer);

// A stop that came from the input: a line the loop took for one, or the end of the input a
// search waits on that only the input ends. The driver tells it from a limit that ran out.
void stop_by_input(SearchState& state);

// The input has ended (or cannot be read on): a search that only the input ends stops, any
// other goes on.
void input_ended(SearchState& state);

// Horizon entries between two polls. The fuzz build shortens it, so that its small searches
// meet the poll too.
#ifndef VALMO_POLL_INTERVAL
#define VALMO_POLL_INTERVAL 50000
#endif
constexpr uint16_t POLL_INTERVAL = VALMO_POLL_INTERVAL;
static_assert(POLL_INTERVAL > 0);
// The wall clock is looked at every 1024th horizon entry after a poll, or more often when the
// polls come closer than that, so that it is looked at between any two.
constexpr uint16_t GUARD_MASK = (POLL_INTERVAL >= 1024 ? 1024 : std::bit_floor(unsigned(POLL_INTERVAL))) - 1;

// Counts a horizon entry; polls on the 50002nd after the start of a search and then every
// 50001st, looks at the wall clock every 1024th while a deadline is in force, and at the node
// count on every entry while a node limit is.
inline void poll_step(SearchState& state) {
  if (state.poll_count > POLL_INTERVAL) {
    poll(state);
    state.poll_count = 0;
  }
  ++state.poll_count;
  if ((state.poll_count & state.guard_mask) == 0) {
    if (state.guards.deadline_micros > 0 && (state.poll_count & GUARD_MASK) == 0) check_deadline(state);
    if (state.guards.node_limit > 0) check_node_limit(state);
  }
}

// A pondering search becomes its own: from now on it runs on the clocks its go line carried,
// its time limit and its deadline counted from this moment. Outside pondering it does nothing.
void ponderhit(SearchState& state);

}  // namespace valmo
