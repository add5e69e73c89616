// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The engine's input: lines are read through the engine's own buffer, so text an earlier read
// took in is not seen by the readiness test on the descriptor. Between searches a read waits
// for a whole line; during a search the poll takes what has arrived and keeps a partial line
// until its newline comes, so that a line written in pieces never holds the search up.
#pragma once

#include <cstddef>

namespace valmo {

constexpr size_t LINE_CAPACITY = 65534;  // at most 65533 characters of a line are kept

// Where input comes from: standard input, or a block of memory (tests and the fuzzer).
void input_from_descriptor(int fd);
void input_from_memory(const char* data, size_t size);

enum class LineRead {
  LINE,      // a line was read
  NONE,      // no whole line has arrived yet (polling only); what has arrived is kept
  END,       // end of input (or a read error) with nothing left to read
  TOO_LONG,  // a line of LINE_CAPACITY characters or more
};

// Reads one line without its newline into out (NUL-terminated), waiting for it. The last line
// may lack its newline. Fails at end of input with nothing read, on a read error, and on a line
// longer than LINE_CAPACITY - 1; after a failure every later read fails too, unless the caller
// drops the long line (drop_long_line).
bool read_line(char* out, size_t& length);
LineRead read_line_waiting(char* out, size_t& length);

// The same without waiting: takes a line already held, else asks the descriptor once (a
// zero-timeout readiness test, then at most one read) and takes a line if one is then whole.
LineRead read_line_polling(char* out, size_t& length);

// After TOO_LONG: the rest of that line, up to and with its newline, is skipped, and reading
// goes on with the line after it.
void drop_long_line();

// Zero-timeout readiness test of the input descriptor. Memory input counts as a pipe whose
// whole content arrived at once and whose writer has gone: always ready.
bool poll_input();

}  // namespace valmo
