// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The engine's main loop: reads UCI command lines and dispatches them by prefix.
#pragma once

#include <cstddef>

#include "board/bitboard.h"

namespace valmo {

// Handles one command line (without its newline).
void dispatch_command(Bitboard& board, const char* line, size_t length);

// Reads and handles lines until input ends; returns the exit status (0).
int run_command_loop(Bitboard& board);

// Everything back to program start: keys, table, records (tests and the fuzzer).
void reset_engine();

}  // namespace valmo
