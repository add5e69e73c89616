// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/standard_loop.h"

#include <cstring>
#include <string_view>

#include "board/zobrist.h"
#include "hash/hash.h"
#include "io/input.h"
#include "io/output.h"
#include "search/interrupt.h"
#include "uci/go.h"
#include "uci/numbers.h"
#include "uci/position.h"

#ifndef VALMO_VERSION
#define VALMO_VERSION "unknown"
#endif

namespace valmo {

namespace {

char line_buffer[LINE_CAPACITY];

constexpr const char* HANDSHAKE =
    "id name Valmo " VALMO_VERSION "\n"
    "id author Tarmil Quent\n"
    "option name Hash type spin default 1 min 1 max 1024\n"
    "option name Move Overhead type spin default 10 min 0 max 5000\n"
    "uciok\n";

// Milliseconds the front end's own delay takes off the clock and the move time.
int32_t move_overhead_ms = 10;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// "setoption name Hash value N": the option's name in any case; as in valmo, a number whose
// low 16 bits are all 0 leaves the table as it is, any other resizes it (1 to 1024 MB).
void handle_setoption(std::string_view line) {
  const size_t name = line.find(" name ");
  const size_t value = line.find(" value ");
  // " name value " shares its blank: no name at all.
  if (name == std::string_view::npos || value == std::string_view::npos || value < name + 6) return;
  std::string_view id(line.data() + name + 6, value - name - 6);
  while (!id.empty() && is_blank(id.front())) id.remove_prefix(1);
  while (!id.empty() && is_blank(id.back())) id.remove_suffix(1);
  const size_t start = value + 7;
  if (same_letters(id, "Move Overhead")) {
    const int32_t ms = parse_int(line.data() + start, line.size() - start);
    move_overhead_ms = ms < 0 ? 0 : ms > 5000 ? 5000 : ms;
    return;
  }
  if (!same_letters(id, "Hash")) return;
  const int32_t megabytes = parse_int(line.data() + start, line.size() - start);
  if ((megabytes & 0xFFFF) == 0) return;
  hash_table.resize_hash(megabytes);
  hash_table.clear_hash();
}

}  // namespace

void set_up_engine() {
  move_overhead_ms = 10;
  init_zobrist_keys();
  hash_table.init_hash();
  hash_table.clear_hash();
  hash_table.age = 0;
}

void dispatch_standard_command(Bitboard& board, const char* text, size_t length) {
  std::string_view line(text, length);
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  size_t end = 0;
  while (end < line.size() && !is_blank(line[end])) ++end;
  const std::string_view word = line.substr(0, end);

  if (word == "uci") {
    write_out(HANDSHAKE);  // the keys and the table stay as they are
  } else if (word == "isready") {
    write_out(STANDARD_READY_REPLY);
  } else if (word == "ucinewgame") {
    hash_table.age = 0;
    hash_table.clear_hash();
  } else if (word == "setoption") {
    handle_setoption(line);
  } else if (word == "position") {
    set_position(board, line.data(), line.size());
  } else if (word == "go") {
    standard_go(board, line.data(), line.size(), move_overhead_ms);
  } else if (word == "quit") {
    free_hash_and_end(0);
  }
  // Anything else, "stop" and "ponderhit" outside a search among it, is not answered.
}

int run_standard_command_loop(Bitboard& board) {
  set_up_engine();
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
