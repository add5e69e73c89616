// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The "go" command: limits from the line, the table's age, then the whole search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/bitboard.h"
#include "deepening/iterative_deepening.h"
#include "uci/options.h"

namespace valmo {

// Reads the limits. A keyword with nothing after it reads as 0.
GoLimits parse_go_limits(const char* line, size_t length);

// Runs a search for a "go" line; a line with no depth, time or infinite limit ends the program.
void parse_go(Bitboard& board, const char* line, size_t length);

// The standard form's go line: the same limits, and "nodes N" (a node limit), "mate N" (a
// depth of 2N - 1 plies, the smaller of the two when a depth is given too) and "ponder". Every
// limit on the line holds and the first one reached ends the search: a depth beside a move time
// or clocks ends it when it is reached sooner. Its time is planned on the wall clock, and every
// clock on the line counts, whatever its value. A
// line with none of depth, time, clocks, nodes or mate searches as "infinite" does: until
// "stop".
GoLimits parse_standard_go_limits(const char* line, size_t length);

// "searchmoves m1 m2 ...": the listed moves that are legal in the position become the only
// root moves (up to the next keyword of the line; others are ignored). When it names none, all
// moves are searched, and an "info string" says so.
void read_searchmoves(const Bitboard& board, const char* line, size_t length, GoLimits& limits);

// Runs a search for a go line of the standard form with the options in force: the front end's
// delay (Move Overhead) taken off the mover's clock and the move time, MultiPV lines, and the
// root moves of searchmoves, and with UCI_LimitStrength the level of UCI_Elo (each search takes
// the next of the strength's draws). No go line ends the program.
void standard_go(Bitboard& board, const char* line, size_t length, StandardOptions& options);

// The limits of a weakened search: at most the level's nodes, at least its lines, and the
// choice among them with the next draw.
void weaken(GoLimits& limits, const StrengthLevel& level, StrengthRandom& random);

}  // namespace valmo
