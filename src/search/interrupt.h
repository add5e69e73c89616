// Search interruption: every 50001 horizon entries the search looks at standard input and
// at the processor clock. "stop" or an exhausted time limit raise the stop flag; "quit" ends
// the program; "isready" is answered and the search goes on. A search on the clocks also
// keeps within half of the mover's own clock on the wall, read about every thousand horizon
// entries.
#pragma once

#include <cstdint>

#include "search/records.h"

namespace valmo {

// The answer to "isready", between searches and during one.
inline constexpr char READY_REPLY[] = "readyok \n\n";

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
  bool stop_at_end_of_input;   // an infinite search waits for a "stop" that cannot come once input ends
  int64_t half_clock_micros;   // > 0: a search on the clocks ends once this much wall time has passed
  int64_t go_wall_micros;      // wall clock when the "go" line was read
};
extern InterruptGuards interrupt_guards;

// True once the wall time since the go line has passed half of the mover's clock (never when
// no such cap is in force).
bool half_clock_passed();

// The cap inside an iteration. The first iteration always completes, so that the best move is
// one searched in this position whatever the clock says.
inline void check_half_clock(SearchState& state) {
  if (state.iteration_depth > 1 && half_clock_passed()) state.stop_search = 1;
}

// Reads one line if a whole one is buffered or input is ready, then the clocks.
void poll(SearchState& state);

// Counts a horizon entry; polls on the 50002nd after the start of a search and then every
// 50001st, and looks at the wall clock every 1024th while the half-clock cap is in force.
inline void poll_step(SearchState& state) {
  if (state.poll_count > 50000) {
    poll(state);
    state.poll_count = 0;
  }
  ++state.poll_count;
  if ((state.poll_count & 1023) == 0 && interrupt_guards.half_clock_micros > 0) check_half_clock(state);
}

}  // namespace valmo
