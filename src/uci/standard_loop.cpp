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
#include "uci/go.h"
#include "uci/options.h"
#include "uci/position.h"
#include "uci/search_lines.h"
#include "uci/words.h"

#ifndef VALMO_VERSION
#define VALMO_VERSION "unknown"
#endif

namespace valmo {

namespace {

char line_buffer[LINE_CAPACITY];

// The options in force.
StandardOptions options;

}  // namespace

const StandardOptions& standard_options() { return options; }

void set_up_engine(Bitboard& board) {
  reset_standard_options(options);
  init_zobrist_keys();
  hash_table.init_hash();
  hash_table.clear_hash();
  hash_table.age = 0;
  // Until a position line comes, a go line searches the initial position, as GUIs expect.
  constexpr std::string_view start = "position startpos";
  set_position(board, start.data(), start.size(), write_info_string_notice);
}

void dispatch_standard_command(Bitboard& board, const char* text, size_t length) {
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
    hash_table.age = 0;
    hash_table.clear_hash();
    start_strength_draws(options);
  } else if (word == "setoption") {
    set_standard_option(options, line);
  } else if (word == "position") {
    set_position(board, line.data(), line.size(), write_info_string_notice);
  } else if (word == "go") {
    standard_go(board, line.data(), line.size(), options);
  } else if (word == "quit") {
    free_hash_and_end(0);
  }
  // Anything else, "stop" and "ponderhit" outside a search among it, is not answered.
}

int run_standard_command_loop(Bitboard& board) {
  set_up_engine(board);
  for (;;) {
    size_t length = 0;
    const LineRead read = read_line_waiting(line_buffer, length);
    if (read == LineRead::TOO_LONG) {
      drop_long_line_noted();
      continue;
    }
    if (read != LineRead::LINE) return 0;
    // The line is taken as a C string: it ends at its first NUL byte.
    dispatch_standard_command(board, line_buffer, std::strlen(line_buffer));
  }
}

}  // namespace valmo
