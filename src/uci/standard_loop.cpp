// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/standard_loop.h"

#include <cstring>
#include <string_view>

#include "board/zobrist.h"
#include "hash/hash.h"
#include "io/conversation.h"
#include "io/input.h"
#include "io/output.h"
#include "uci/command_loop.h"
#include "uci/go.h"
#include "uci/options.h"
#include "uci/position.h"
#include "uci/search_lines.h"
#include "uci/words.h"

#ifndef VALMO_VERSION
#define VALMO_VERSION "unknown"
#endif

namespace valmo {

void set_up_engine(StandardEngine& standard) {
  reset_standard_options(standard.options);
  init_zobrist_keys();
  Hash& table = standard.engine.table;
  table.init_hash();
  table.clear_hash();
  table.age = 0;
  // Until a position line comes, a go line searches the initial position, as GUIs expect.
  constexpr std::string_view start = "position startpos";
  set_position(standard.engine.board, standard.engine.history, start.data(), start.size(), write_info_string_notice);
}

void dispatch_standard_command(StandardEngine& standard, const char* text, size_t length) {
  Engine& engine = standard.engine;
  StandardOptions& options = standard.options;
  const std::string_view line = trimmed(std::string_view(text, length));
  const std::string_view word = first_word(line);

  if (word == "uci") {
    // The keys and the table stay as they are.
    write_out("id name Valmo " VALMO_VERSION "\nid author Tarmil Quent\n");
    write_option_lines();
    write_out("uciok\n");
  } else if (word == "isready") {
    write_out(STANDARD_READY_REPLY);
  } else if (word == "ucinewgame") {
    engine.table.age = 0;
    engine.table.clear_hash();
    start_strength_draws(options);
  } else if (word == "setoption") {
    set_standard_option(options, engine.table, line);
  } else if (word == "position") {
    set_position(engine.board, engine.history, line.data(), line.size(), write_info_string_notice);
  } else if (word == "go") {
    standard_go(engine, line.data(), line.size(), options);
  } else if (word == "quit") {
    free_hash_and_end(engine.table, 0);
  }
  // Anything else, "stop" and "ponderhit" outside a search among it, is not answered.
}

int run_standard_command_loop(StandardEngine& standard) {
  set_up_engine(standard);
  CommandLine line;
  for (;;) {
    size_t length = 0;
    const LineRead read = read_line_waiting(line.text, length);
    if (read == LineRead::TOO_LONG) {
      drop_long_line_noted();
      continue;
    }
    if (read != LineRead::LINE) return 0;
    // The line is taken as a C string: it ends at its first NUL byte.
    dispatch_standard_command(standard, line.text, std::strlen(line.text));
  }
}

}  // namespace valmo
