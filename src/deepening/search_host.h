// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The host of a search: what the program's loop installs for the driver to tell it what the
// search does and to take its look at the input. Every callback receives a record of values,
// never the search records, and the loop decides what, if anything, it writes of them.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "io/conversation.h"
#include "search/records.h"

namespace valmo {

// Before a legal root move is searched.
struct CurrentMoveReport {
  Move move;
  uint8_t number;  // 1 for the first legal root move of the pass, and so on (8 bits, it wraps)
  uint8_t depth;
  bool stopped;    // a stop came before it: its search returns at once
};

// After a root move whose search returned before any stop.
struct RootMoveReport {
  Side side_to_move;
  const PvLine* line;      // the line of the move that last became best
  uint8_t depth;
  int32_t score;           // the best score so far (white's view)
  bool improved;           // this move became best
  uint64_t root_nodes;     // legal root moves searched so far in the iteration
  uint64_t searched_nodes; // nodes of the whole search so far
};

// One line of a finished iteration; an iteration that keeps several lines reports each, best
// first.
struct IterationReport {
  Side side_to_move;
  const PvLine* line;
  uint8_t depth;
  int32_t score;             // white's view
  uint64_t nps;              // of the iteration's processor time
  uint64_t node_difference;  // this iteration's nodes less the previous one's
  uint64_t searched_nodes;   // nodes of the whole search so far, this iteration's included
  bool lower_bound;          // cut short: the best of the moves it searched
  unsigned index;            // 0 for the best line, 1 for the next, ...
};

struct SearchHost {
  void* context;        // handed back to every callback
  NoticeWriter notice;  // self-test findings and warnings
  InputAnswer (*poll)(void* context);
  void (*currmove)(void* context, const CurrentMoveReport& report);
  void (*root_move)(void* context, const RootMoveReport& report);
  void (*iteration)(void* context, const IterationReport& report);
};

}  // namespace valmo
