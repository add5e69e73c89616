// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Each program's host of a search: what it writes of the search's reports, and what it makes of
// a line that arrives while it searches; and the answers it shares with its command loop.
#pragma once

#include <cstdint>

#include "deepening/search_host.h"
#include "hash/hash.h"
#include "io/input.h"
#include "uci/reports.h"

namespace valmo {

// The answer to "isready", between searches and during one: valmo's and the standard form's.
inline constexpr char READY_REPLY[] = "readyok \n\n";
inline constexpr char STANDARD_READY_REPLY[] = "readyok\n";

// A line as a loop reads it, on the stack of whoever reads.
struct CommandLine {
  char text[LINE_CAPACITY];
};

// valmo: the whole line "quit" ends the program (status 1, after its message), the whole line
// "stop" stops the search, a line beginning "isready" is answered and the search goes on;
// anything else is dropped. A line too long to keep ends the input, as its end does.
InputAnswer valmo_search_line(Hash& table, LineRead read, const char* line);

// The standard form, by the line's first word: "quit" ends the program (status 0), "stop"
// stops the search, "ponderhit" makes a pondering search its own, "isready" is answered;
// anything else is dropped. A line too long to keep is dropped with a notice, and reading goes
// on with the next.
InputAnswer standard_search_line(Hash& table, LineRead read, const char* line);

// The standard form's answer to a line too long to keep, during a search or between searches.
void drop_long_line_noted();

// valmo's host: every report in its own bytes, notices as they are. What its last per-move
// line showed outlives the search.
struct ValmoHost {
  Hash& table;
  RootInfoMemory& shown;
  CommandLine line;  // a line read during the search
  SearchHost record();
};

// valmo-uci's host: the protocol's common form, figures counted from the go line, notices as
// "info string" lines, of each iteration's lines the first `shown_lines`, each naming its place
// when that is more than one.
struct StandardHost {
  Hash& table;
  int64_t go_micros;
  unsigned shown_lines;
  CommandLine line;
  // UCI_ShowWDL: the lines carry the estimate for the material on the board at the root.
  bool shows_wdl = false;
  unsigned material = 0;
  SearchHost record();
};

}  // namespace valmo
