// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search/interrupt.h"

#include <cstring>
#include <string_view>

#include "hash/hash.h"
#include "io/clock.h"
#include "io/conversation.h"
#include "io/input.h"
#include "io/output.h"
#include "io/program_end.h"

namespace valmo {

namespace {

char input_line[LINE_CAPACITY];  // a line read during a search

}  // namespace

int64_t wall_since_origin(const SearchState& state) { return wall_time_micros() - state.guards.origin_micros; }

bool deadline_passed(const SearchState& state) {
  return state.guards.deadline_micros > 0 && wall_since_origin(state) > state.guards.deadline_micros;
}

namespace {

// The command word of a line in the standard form: the first word, with blanks, tabs and a
// carriage return around it.
std::string_view first_word(const char* line) {
  std::string_view s(line);
  const size_t start = s.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  s.remove_prefix(start);
  return s.substr(0, s.find_first_of(" \t\r"));
}

enum class SearchCommand { NONE, STOP, PONDERHIT };

// "stop" read, or the end of the input an infinite search waits on.
void stop_by_input(SearchState& state) {
  state.stop_search = 1;
  state.stop_line_read = true;
}

// A line read while the standard form searches or holds its bestmove.
SearchCommand standard_search_line(const char* line) {
  const std::string_view word = first_word(line);
  if (word == "quit") free_hash_and_end(0);
  if (word == "stop") return SearchCommand::STOP;
  if (word == "ponderhit") return SearchCommand::PONDERHIT;
  if (word == "isready") write_out(STANDARD_READY_REPLY);
  return SearchCommand::NONE;
}

}  // namespace

void ponderhit(SearchState& state) {
  InterruptGuards& g = state.guards;
  if (!g.pondering) return;
  g.pondering = false;
  state.time_limit = g.ponderhit_time_limit;
  g.origin_micros = wall_time_micros();
  g.deadline_micros = g.ponderhit_deadline_micros;
  state.clock.start_ticks = process_time_micros();
}

void drop_long_line_noted() {
  drop_long_line();
  write_notice("a line of 65534 characters or more was dropped");
}

void wait_for_stop(SearchState& state, bool until_stop) {
  for (;;) {
    size_t length = 0;
    const LineRead read = read_line_waiting(input_line, length);
    if (read == LineRead::TOO_LONG) {
      drop_long_line_noted();
      continue;
    }
    if (read != LineRead::LINE) return;
    const SearchCommand command = standard_search_line(input_line);
    if (command == SearchCommand::STOP) return;
    if (command == SearchCommand::PONDERHIT && state.guards.pondering) {
      ponderhit(state);
      if (!until_stop) return;
    }
  }
}

void poll(SearchState& state) {
  // A line the reader already holds is taken first: it may have arrived in the same read as
  // the go line. A line still arriving is kept until its newline comes; the search goes on.
  size_t length = 0;
  LineRead read = read_line_polling(input_line, length);
  if (read == LineRead::TOO_LONG && conversation.standard()) {
    drop_long_line_noted();
    read = LineRead::NONE;
  }
  if (read == LineRead::END || read == LineRead::TOO_LONG) {
    // valmo's input ends at a line too long to keep, as at the end of the stream.
    if (state.guards.stop_at_end_of_input) stop_by_input(state);
  } else if (read == LineRead::NONE) {
  } else if (conversation.standard()) {
    const SearchCommand command = standard_search_line(input_line);
    if (command == SearchCommand::STOP) stop_by_input(state);
    else if (command == SearchCommand::PONDERHIT) ponderhit(state);
  } else if (std::strcmp(input_line, "quit") == 0) {
    write_out("Valmo: quit command. I am terminated.\n");
    free_hash_and_end(1);
  } else if (std::strcmp(input_line, "stop") == 0) {
    stop_by_input(state);
  } else if (std::strncmp(input_line, "isready", 7) == 0) {
    // Matched by its beginning, as the command loop matches it; the search goes on.
    write_out(READY_REPLY);
  }
  read_clock(state.clock);
  const double e = elapsed_seconds(state.clock);
  if (state.time_limit > 0 && e > state.time_limit) state.stop_search = 1;
  check_deadline(state);
}

}  // namespace valmo
