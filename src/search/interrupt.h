// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Search interruption: every 50001 horizon entries the search looks at standard input and
// at the processor clock. "stop" or an exhausted time limit raise the stop flag; "quit" ends
// the program.
#pragma once

#include <cstdint>

#include "search/records.h"

namespace valmo {

// Processor time of the process (user plus system), in microseconds.
int64_t process_time_micros();

struct SearchClock {
  int64_t start_ticks;
  int64_t now_ticks;
};
extern SearchClock search_clock;

inline void read_clock(SearchClock& clock) { clock.now_ticks = process_time_micros(); }
inline double elapsed_seconds(const SearchClock& clock) {
  const double e = double(clock.now_ticks - clock.start_ticks) / 1000000.0;
  return e > 0.01 ? e : 0.01;
}

// What the running "go" adds to the poll's rules.
struct InterruptGuards {
  bool stop_at_end_of_input;  // an infinite search waits for a "stop" that cannot come once input ends
  double clock_seconds;       // > 0: stop once the search has used half of this
  int64_t go_ticks;           // processor time when the "go" line was read
};
extern InterruptGuards interrupt_guards;

// Reads one line if input is ready, then the clock.
void poll(SearchState& state);

// Counts a horizon entry; polls on the 50002nd after the start of a search and then every 50001st.
inline void poll_step(SearchState& state) {
  if (state.poll_count > 50000) {
    poll(state);
    state.poll_count = 0;
  }
  ++state.poll_count;
}

}  // namespace valmo
