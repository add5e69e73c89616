// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The "go" command: limits from the line, the table's age, then the whole search.
#pragma once

#include <cstddef>

#include "board/bitboard.h"
#include "deepening/iterative_deepening.h"

namespace valmo {

// Reads the limits. A keyword with nothing after it reads as 0.
GoLimits parse_go_limits(const char* line, size_t length);

// Runs a search for a "go" line; a line with no depth, time or infinite limit ends the program.
void parse_go(Bitboard& board, const char* line, size_t length);

}  // namespace valmo
