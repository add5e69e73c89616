// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/search_lines.h"

#include <cstring>
#include <string_view>

#include "hash/hash.h"
#include "io/conversation.h"
#include "io/output.h"
#include "search/interrupt.h"

namespace valmo {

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

}  // namespace

void valmo_search_line(SearchState& state, LineRead read, const char* line) {
  if (read != LineRead::LINE) {
    input_ended(state);
  } else if (std::strcmp(line, "quit") == 0) {
    write_out("Valmo: quit command. I am terminated.\n");
    free_hash_and_end(1);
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
  if (word == "quit") free_hash_and_end(0);
  else if (word == "stop") stop_by_input(state);
  else if (word == "ponderhit") ponderhit(state);
  else if (word == "isready") write_out(STANDARD_READY_REPLY);
}

}  // namespace valmo
