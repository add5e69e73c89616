// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The engine's input: lines are read through the engine's own buffer, so text an earlier read
// took in is not seen by the readiness test on the descriptor; line_buffered tells about it.
#pragma once

#include <cstddef>

namespace valmo {

constexpr size_t LINE_CAPACITY = 65534;  // at most 65533 characters of a line are kept

// Where input comes from: standard input, or a block of memory (tests and the fuzzer).
void input_from_descriptor(int fd);
void input_from_memory(const char* data, size_t size);

// Reads one line without its newline into out (NUL-terminated). Fails at end of input with
// nothing read, on a read error, and on a line longer than LINE_CAPACITY - 1; after a failure
// every later read fails too.
bool read_line(char* out, size_t& length);

// Zero-timeout readiness test of the input descriptor. Memory input counts as a pipe whose
// whole content arrived at once and whose writer has gone: always ready.
bool poll_input();

// True when a whole line is already held in the reader's buffer: a read takes it without
// asking the descriptor, whose readiness test cannot see it.
bool line_buffered();

}  // namespace valmo
