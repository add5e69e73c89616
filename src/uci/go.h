// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The "go" command: limits from the line, the table's age, then the whole search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "deepening/engine.h"
#include "uci/limits.h"
#include "uci/options.h"
#include "uci/reports.h"
#include "uci/search_lines.h"

namespace valmo {

// Reads the limits. A keyword with nothing after it reads as 0.
GoLimits parse_go_limits(const char* line, size_t length);

// Runs a search for a "go" line and names its move; a line with no depth, time or infinite
// limit ends the program. `shown` is valmo's memory of its last per-move line.
void parse_go(Engine& engine, RootInfoMemory& shown, const char* line, size_t length);

// The standard form's go line: the same limits, and "nodes N" (a node limit), "mate N" (a
// depth of 2N - 1 plies, the smaller of the two when a depth is given too) and "ponder". Every
// limit on the line holds and the first one reached ends the search: a depth beside a move time
// or clocks ends it when it is reached sooner. Its time is planned on the wall clock, and every
// clock on the line counts, whatever its value. A line with none of depth, time, clocks, nodes
// or mate searches as "infinite" does: until "stop".
GoLimits parse_standard_go_limits(const char* line, size_t length);

// "searchmoves m1 m2 ...": the listed moves that are among the position's legal ones become the
// only root moves (up to the next keyword of the line; others are ignored). When it names
// none, all moves are searched, and an "info string" says so.
void read_searchmoves(const Move* legal, unsigned legal_count, const char* line, size_t length, GoLimits& limits);

// Runs a search for a go line of the standard form with the options in force, and names its
// move: the front end's delay (Move Overhead) taken off the mover's clock and the move time,
// MultiPV lines, and the root moves of searchmoves, and with UCI_LimitStrength the level of
// UCI_Elo (each search takes the next of the strength's draws). No go line ends the program.
void standard_go(Engine& engine, const char* line, size_t length, StandardOptions& options);

// The protocol's infinite search, and a pondering one, name their move only when told to. A
// limit of their own (nodes, depth, a mate) does not end them: only a stop from the input, or
// the ponderhit that makes a pondering search its own, does. Reads lines, answered as during
// the search, until one of those; returns at the end of the input too.
// The reply to `played` that a front end may ponder on: the line's second move when the line
// begins with `played`, otherwise the table's move for the position after it; 0 when that
// reply is missing or not legal there.
Move ponder_reply(const Bitboard& board, Hash& table, Move played, const PvLine& line);

void wait_for_stop(StandardHost& host, bool until_stop, SearchResult& result);

// A weakened search on the clocks names its move no sooner than `micros` after its plan's
// origin, so that a person can follow its pace; lines are answered meanwhile, and a stop from
// the input ends the wait.
void hold_until(StandardHost& host, int64_t micros, SearchResult& result);

// The limits of a weakened search: at most the level's nodes, at least its lines, and the
// choice among them with the next draw.
void weaken(GoLimits& limits, const StrengthLevel& level, StrengthRandom& random);

}  // namespace valmo
