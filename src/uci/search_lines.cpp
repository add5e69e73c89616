// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/search_lines.h"

#include <cstring>
#include <string_view>

#include "hash/hash.h"
#include "io/conversation.h"
#include "io/output.h"
#include "search/interrupt.h"
#include "uci/words.h"

namespace valmo {

void valmo_search_line(SearchState& state, LineRead read, const char* line) {
  if (read != LineRead::LINE) {
    input_ended(state);
  } else if (std::strcmp(line, "quit") == 0) {
    write_out("Valmo: quit command. I am terminated.\n");
    free_hash_and_end(*state.table, 1);
  } else if (std::strcmp(line, "stop") == 0) {
    stop_by_input(state);
  } else if (std::strncmp(line, "isready", 7) == 0) {
    // Matched by its beginning, as the command loop matches it; the search goes on.
    write_out(READY_REPLY);
  }
}

void drop_long_line_noted() {
  drop_long_line();
  write_notice(write_info_string_notice, "a line of 65534 characters or more was dropped");
}

void standard_search_line(SearchState& state, LineRead read, const char* line) {
  if (read == LineRead::TOO_LONG) {
    drop_long_line_noted();
    return;
  }
  if (read != LineRead::LINE) {
    input_ended(state);
    return;
  }
  const std::string_view word = first_word(line);
  if (word == "quit") free_hash_and_end(*state.table, 0);
  else if (word == "stop") stop_by_input(state);
  else if (word == "ponderhit") ponderhit(state);
  else if (word == "isready") write_out(STANDARD_READY_REPLY);
}

}  // namespace valmo
