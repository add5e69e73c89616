// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/command_loop.h"

#include <cstring>
#include <string_view>

#include "board/key_numbers.h"
#include "board/zobrist.h"
#include "deepening/iterative_deepening.h"
#include "deepening/self_test.h"
#include "hash/hash.h"
#include "io/input.h"
#include "io/output.h"
#include "io/program_end.h"
#include "search/interrupt.h"
#include "search/records.h"
#include "uci/go.h"
#include "uci/numbers.h"
#include "uci/position.h"
#include "uci/search_lines.h"

namespace valmo {

namespace {

char line_buffer[LINE_CAPACITY];

void handle_uci() {
  write_out("id name Valmo_r7_1_Pre_09_03_2008_QR\n");
  write_out("id author Tarmil Quent\n");
  write_out("option name Hash type spin default 1 min 1 max 1024\n");
  init_zobrist_keys();
  hash_table.init_hash();
  hash_table.clear_hash();
  hash_table.age = 0;
  write_out("uciok \n");
}

// Echoes the "Hash value" number; a number whose low 16 bits are not all 0 is echoed a second
// time and resizes the table.
void handle_setoption(std::string_view line) {
  const size_t at = line.find("Hash value");
  if (at == std::string_view::npos) return;
  const size_t start = at + 11;
  const int32_t value = start < line.size() ? parse_int(line.data() + start, line.size() - start) : 0;
  auto echo = [value] { TextLine().text("hash_value = ").number(value).text("\n").write(); };
  echo();
  if ((value & 0xFFFF) == 0) return;
  echo();
  hash_table.resize_hash(value);
  hash_table.clear_hash();
}

bool starts_with(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

}  // namespace

void dispatch_command(Bitboard& board, const char* text, size_t length) {
  const std::string_view line(text, length);
  if (starts_with(line, "ucinewgame")) {
    hash_table.age = 0;
    hash_table.clear_hash();
  } else if (starts_with(line, "uci")) {
    handle_uci();
  } else if (starts_with(line, "setoption")) {
    handle_setoption(line);
  } else if (starts_with(line, "isready")) {
    write_out(READY_REPLY);
  } else if (starts_with(line, "position")) {
    set_position(board, text, length);
  } else if (starts_with(line, "go")) {
    parse_go(board, text, length);
  } else if (starts_with(line, "quit")) {
    free_hash_and_end(1);
  } else {
    write_out("WARNING ! Unknown command\n");
  }
}

int run_command_loop(Bitboard& board) {
  size_t length = 0;
  while (read_line(line_buffer, length)) {
    // The line is taken as a C string: it ends at its first NUL byte.
    dispatch_command(board, line_buffer, std::strlen(line_buffer));
  }
  return 0;
}

void reset_engine() {
  hash_table.free_hash();
  hash_table = Hash{};
  reset_zobrist_keys();
  search_state = SearchState{};
  close_trace_file();
  seed_key_numbers(1);  // the first table of a run is always the same
}

}  // namespace valmo
