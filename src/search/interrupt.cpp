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

bool half_clock_passed() {
  return interrupt_guards.half_clock_micros > 0 &&
         wall_time_micros() - interrupt_guards.go_wall_micros > interrupt_guards.half_clock_micros;
}

void poll(SearchState& state) {
  // A line the reader already holds is read as if the descriptor had reported it: it may have
  // arrived in the same read as the go line.
  if (line_buffered() || poll_input()) {
    size_t length = 0;
    if (!read_line(state.input_line, length)) {
      if (interrupt_guards.stop_at_end_of_input) state.stop_search = 1;
    } else if (std::strcmp(state.input_line, "quit") == 0) {
      write_out("Valmo: quit command. I am terminated.\n");
      hash_table.free_hash();
      end_program(1);
    } else if (std::strcmp(state.input_line, "stop") == 0) {
      state.stop_search = 1;
    } else if (std::strncmp(state.input_line, "isready", 7) == 0) {
      // Matched by its beginning, as the command loop matches it; the search goes on.
      write_out(READY_REPLY);
    }
  }
  read_clock(search_clock);
  const double e = elapsed_seconds(search_clock);
  if (state.time_limit > 0 && e > state.time_limit) state.stop_search = 1;
  check_half_clock(state);
}

}  // namespace valmo
