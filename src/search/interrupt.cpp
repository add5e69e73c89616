// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search/interrupt.h"

#include "io/clock.h"

namespace valmo {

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

void take_answer(SearchState& state, InputAnswer answer) {
  switch (answer) {
    case InputAnswer::STOP: stop_by_input(state); break;
    case InputAnswer::PONDERHIT: ponderhit(state); break;
    case InputAnswer::ENDED: input_ended(state); break;
    case InputAnswer::NOTHING: break;
  }
}

void poll(SearchState& state) {
  if (state.input.look) take_answer(state, state.input.look(state.input.context));
  read_clock(state.clock);
  const double e = elapsed_seconds(state.clock);
  if (state.time_limit > 0 && e > state.time_limit) state.stop_search = 1;
  check_deadline(state);
}

}  // namespace valmo
