// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// What each program does with a line that arrives while it searches, installed as the search's
// line handler by its go command, and the answers it shares with its command loop.
#pragma once

#include "io/input.h"
#include "search/records.h"

namespace valmo {

// The answer to "isready", between searches and during one: valmo's and the standard form's.
inline constexpr char READY_REPLY[] = "readyok \n\n";
inline constexpr char STANDARD_READY_REPLY[] = "readyok\n";

// valmo: the whole line "quit" ends the program (status 1, after its message), the whole line
// "stop" stops the search, a line beginning "isready" is answered and the search goes on;
// anything else is dropped. A line too long to keep ends the input, as its end does.
void valmo_search_line(SearchState& state, LineRead read, const char* line);

// The standard form, by the line's first word: "quit" ends the program (status 0), "stop"
// stops the search, "ponderhit" makes a pondering search its own, "isready" is answered;
// anything else is dropped. A line too long to keep is dropped with a notice, and reading goes
// on with the next.
void standard_search_line(SearchState& state, LineRead read, const char* line);

// The standard form's answer to a line too long to keep, during a search or between searches.
void drop_long_line_noted();

}  // namespace valmo
