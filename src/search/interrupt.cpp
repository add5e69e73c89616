// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search/interrupt.h"

#include "io/clock.h"
#include "io/input.h"

namespace valmo {

namespace {

char input_line[LINE_CAPACITY];  // a line read during a search

}  // namespace

int64_t wall_since_origin(const SearchState& state) { return wall_time_micros() - state.guards.origin_micros; }

bool deadline_passed(const SearchState& state) {
  return state.guards.deadline_micros > 0 && wall_since_origin(state) > state.guards.deadline_micros;
}

void stop_by_input(SearchState& state) {
  state.stop_search = 1;
  state.stop_line_read = true;
}

void input_ended(SearchState& state) {
  if (state.guards.stop_at_end_of_input) stop_by_input(state);
}

void ponderhit(SearchState& state) {
  InterruptGuards& g = state.guards;
  if (!g.pondering) return;
  g.pondering = false;
  state.time_limit = g.ponderhit_time_limit;
  g.origin_micros = wall_time_micros();
  g.deadline_micros = g.ponderhit_deadline_micros;
  state.clock.start_ticks = process_time_micros();
}

void wait_for_stop(SearchState& state, bool until_stop) {
  for (;;) {
    size_t length = 0;
    const LineRead read = read_line_waiting(input_line, length);
    if (read == LineRead::END) return;
    if (state.line_handler) state.line_handler(state, read, input_line);
    if (state.stop_line_read || (!until_stop && !state.guards.pondering)) return;
  }
}

void hold_until(SearchState& state, int64_t micros) {
  while (!state.stop_line_read && wall_since_origin(state) < micros) {
    size_t length = 0;
    const LineRead read = read_line_polling(input_line, length);
    if (read == LineRead::END) return;
    if (read != LineRead::NONE && state.line_handler) state.line_handler(state, read, input_line);
    if (read == LineRead::NONE) {
      pause_micros(2000);  // 2 ms between looks at the input
    }
  }
}

void poll(SearchState& state) {
  // A line the reader already holds is taken first: it may have arrived in the same read as
  // the go line. A line still arriving is kept until its newline comes; the search goes on.
  size_t length = 0;
  const LineRead read = read_line_polling(input_line, length);
  if (read == LineRead::END) {
    input_ended(state);
  } else if (read != LineRead::NONE && state.line_handler) {
    state.line_handler(state, read, input_line);
  }
  read_clock(state.clock);
  const double e = elapsed_seconds(state.clock);
  if (state.time_limit > 0 && e > state.time_limit) state.stop_search = 1;
  check_deadline(state);
}

}  // namespace valmo
