// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-uci's main loop: the protocol's common form over the same engine. The keys and the
// 1 MB table are set up before the first line, so that every command is answered in whatever
// order a GUI sends them; a command is its line's first word, and lines no command begins are
// ignored.
#pragma once

#include <cstddef>

#include "board/bitboard.h"
#include "uci/options.h"

namespace valmo {

// What valmo's "uci" sets up, the keys and an empty 1 MB table of age 0, and the initial
// position on the board.
void set_up_engine(Bitboard& board);

// The options in force.
const StandardOptions& standard_options();

// Handles one command line (without its newline).
void dispatch_standard_command(Bitboard& board, const char* line, size_t length);

// Sets the engine up, then reads and handles lines until input ends; returns the exit status
// (0). "quit" ends the program with status 0 too.
int run_standard_command_loop(Bitboard& board);

}  // namespace valmo
