// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// What a go line asks, as each program reads it, and the two makers of a search's time plan:
// valmo plans in processor time, valmo-uci on the wall clock.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "deepening/iterative_deepening.h"

namespace valmo {

// The limits of a "go" line; -1 (-1.0) where a limit was not given. Times are in seconds.
struct GoLimits {
  int32_t depth = -1;
  int32_t movestogo = -1;
  bool infinite = false;
  double wtime = -1.0, btime = -1.0;
  double winc = 0.0, binc = 0.0;
  double movetime = -1.0;
  // Read in the standard form only: a node limit, pondering ("go ponder": no time limit until
  // "ponderhit"), and the protocol's infinite search, whose bestmove waits for "stop".
  int64_t nodes = -1;
  bool ponder = false;
  bool until_stop = false;
  // The standard form also plans on the wall clock from the go line, takes every clock on the
  // line as a clock (-1000 too), and takes the front end's own delay (seconds) off the mover's
  // clock and the move time.
  bool wall_time = false;
  bool wtime_given = false, btime_given = false;
  double move_overhead = 0.0;
  // What the search is asked besides its limits: the number of best lines each iteration
  // finds (1 to MAX_LINES), and the root moves it may search (none listed: all of them).
  uint8_t lines = 1;
  uint8_t shown_lines = 0;  // of those, how many are reported (0: all): a weakened search finds more to choose from
  uint16_t root_move_count = 0;
  Move root_moves[256];
  // A weakened search names not always its best line's move but one of the lines of its last
  // reported iteration, drawn with weights exp(-(best - score) / temperature) among those
  // within `max_loss` centipawns of the best (side to move's view); `random` is the draw.
  struct Choice {
    bool on = false;
    int32_t temperature = 1;
    int32_t max_loss = 0;
    uint64_t random = 0;
    bool pace = true;  // hold the move to the full-strength pace on the clocks (off: the line set a node limit)
  } choice;

  // Only the depth's low byte counts: one of 0xFF is no depth.
  bool depth_given() const { return uint8_t(depth) != 0xFF; }
  bool movetime_given() const { return movetime != -1.0; }
  // None of depth, "infinite", move time and clocks: a go line that cannot be searched.
  bool no_limit() const { return !depth_given() && wtime == -1.0 && btime == -1.0 && !movetime_given() && !infinite; }
  // The clocks decide the time: no depth, no "infinite", no move time.
  bool on_the_clocks() const { return !depth_given() && !infinite && !movetime_given(); }
  bool nodes_given() const { return nodes >= 0; }
};

// The depth of the last iteration and the time one iteration may take (-1.0: no time limit).
// `timed` tells a move time or clock budget apart from "no limit" even when hostile numbers
// make the budget come out as exactly -1.0.
struct Allotment {
  uint8_t depth_limit;
  double time_budget;
  bool timed;
};
Allotment allot(const GoLimits& limits, uint8_t colour_move, uint16_t game_key_last);

// valmo's plan: the allotment's budget is one iteration's processor time, the poll keeps an
// iteration within 20 budgets of processor time, and only the half-clock cap runs on the wall.
TimePlan plan_valmo_time(const GoLimits& limits, uint8_t colour_move, uint16_t game_key_last);

// valmo-uci's plan, all on the wall from the go line: the budget is the time since the go
// line, a move time is a deadline, and the clocks give a deadline of 20 budgets or half the
// mover's clock, whichever comes first; the front end's delay is taken off first.
TimePlan plan_standard_time(const GoLimits& limits, uint8_t colour_move, uint16_t game_key_last);

// A weakened search on the clocks plays at the pace of the full-strength one: it names its move
// no sooner than an iteration's budget on the wall. This is how long it holds it (0: not at
// all): never past half the mover's clock less the front end's delay, and never without a
// clock on the line or with a node limit the line itself set.
int64_t pacing_hold_micros(const GoLimits& limits, const TimePlan& plan, uint8_t colour_move);

// The search a go line asks for: its depth, node limit, lines, root moves and pondering, with
// the plan of its program's maker.
SearchRequest search_request(const GoLimits& limits, const TimePlan& plan, uint8_t colour_move,
                             uint16_t game_key_last);

// The line a weakened search names: the index among `count` lines (scores in the side to
// move's view, best first) that the draw picks.
unsigned choose_line(const int32_t* scores, unsigned count, const GoLimits::Choice& choice);

}  // namespace valmo
