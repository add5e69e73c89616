// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search/interrupt.h"

#include <time.h>

#include <cstring>

#include "hash/hash.h"
#include "search/io.h"

namespace valmo {

SearchClock search_clock;
InterruptGuards interrupt_guards;

int64_t process_time_micros() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000000 + int64_t(ts.tv_nsec) / 1000;
}

void poll(SearchState& state) {
  if (poll_input()) {
    size_t length = 0;
    if (!read_line(state.input_line, length)) {
      if (interrupt_guards.stop_at_end_of_input) state.stop_search = 1;
    } else if (std::strcmp(state.input_line, "quit") == 0) {
      write_out("Valmo: quit command. I am terminated.\n");
      hash_table.free_hash();
      end_program(1);
    } else if (std::strcmp(state.input_line, "stop") == 0) {
      state.stop_search = 1;
    }
  }
  read_clock(search_clock);
  const double e = elapsed_seconds(search_clock);
  if (state.time_limit > 0 && e > state.time_limit) state.stop_search = 1;
  if (interrupt_guards.clock_seconds > 0 &&
      double(search_clock.now_ticks - interrupt_guards.go_ticks) / 1000000.0 > interrupt_guards.clock_seconds / 2)
    state.stop_search = 1;
}

}  // namespace valmo
