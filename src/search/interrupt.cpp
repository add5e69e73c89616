// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search/interrupt.h"

#include <cstring>

#include "hash/hash.h"
#include "io/output.h"
#include "io/input.h"
#include "io/program_end.h"
#include "io/clock.h"

namespace valmo {

namespace {

char input_line[LINE_CAPACITY];  // a line read during a search

}  // namespace

bool half_clock_passed(const SearchState& state) {
  const InterruptGuards& g = state.guards;
  return g.half_clock_micros > 0 && wall_time_micros() - g.go_wall_micros > g.half_clock_micros;
}

void poll(SearchState& state) {
  // A line the reader already holds is read as if the descriptor had reported it: it may have
  // arrived in the same read as the go line.
  if (line_buffered() || poll_input()) {
    size_t length = 0;
    if (!read_line(input_line, length)) {
      if (state.guards.stop_at_end_of_input) state.stop_search = 1;
    } else if (std::strcmp(input_line, "quit") == 0) {
      write_out("Valmo: quit command. I am terminated.\n");
      free_hash_and_end(1);
    } else if (std::strcmp(input_line, "stop") == 0) {
      state.stop_search = 1;
    } else if (std::strncmp(input_line, "isready", 7) == 0) {
      // Matched by its beginning, as the command loop matches it; the search goes on.
      write_out(READY_REPLY);
    }
  }
  read_clock(state.clock);
  const double e = elapsed_seconds(state.clock);
  if (state.time_limit > 0 && e > state.time_limit) state.stop_search = 1;
  check_half_clock(state);
}

}  // namespace valmo
