// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The "go" command: limits from the line, the table's age, then the whole search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/bitboard.h"
#include "deepening/iterative_deepening.h"

namespace valmo {

// Reads the limits. A keyword with nothing after it reads as 0.
GoLimits parse_go_limits(const char* line, size_t length);

// Runs a search for a "go" line; a line with no depth, time or infinite limit ends the program.
void parse_go(Bitboard& board, const char* line, size_t length);

// The standard form's go line: the same limits, and "nodes N" (a node limit), "mate N" (a
// depth of 2N - 1 plies, the smaller of the two when a depth is given too) and "ponder". Its
// time is planned on the wall clock, and every clock on the line counts, whatever its value. A
// line with none of depth, time, clocks, nodes or mate searches as "infinite" does: until
// "stop".
GoLimits parse_standard_go_limits(const char* line, size_t length);

// Runs a search for a go line of the standard form, the front end's delay (Move Overhead, in
// milliseconds) taken off the mover's clock and the move time; no go line ends the program.
void standard_go(Bitboard& board, const char* line, size_t length, int32_t move_overhead_ms);

}  // namespace valmo
