// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The search driver: depth after depth over the root moves until a stop rule fires, one
// "info" line per iteration and one "bestmove" line at the end.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/move_list.h"
#include "deepening/reports.h"
#include "search/records.h"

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

// The whole time plan of a search: the allotment, whose budget ends the deepening (valmo: one
// iteration's processor time; on the wall: the time since the go line), the processor-time
// limit of one iteration that the poll checks (-1.0 none) and the deadline on the wall from
// the go line that ends the search inside an iteration after the first (0 none).
struct TimePlan {
  Allotment allotment;
  double in_search_limit;
  int64_t deadline_micros;
};
TimePlan plan_time(const GoLimits& limits, uint8_t colour_move, uint16_t game_key_last);

// A weakened search on the clocks plays at the pace of the full-strength one: it names its move
// no sooner than an iteration's budget on the wall. This is how long it holds it (0: not at
// all): never past half the mover's clock less the front end's delay, and never without a
// clock on the line or with a node limit the line itself set.
int64_t pacing_hold_micros(const GoLimits& limits, const Allotment& allotment, uint8_t colour_move);

// The most lines an iteration keeps.
constexpr unsigned MAX_LINES = 64;

// The line a weakened search names: the index among `count` lines (scores in the side to
// move's view, best first) that the draw picks.
unsigned choose_line(const int32_t* scores, unsigned count, const GoLimits::Choice& choice);

// The reply to `played` that a front end may ponder on: the line's second move when the line
// begins with `played`, otherwise the table's move for the position after it; 0 when that
// reply is missing or not legal there.
Move ponder_reply(const Bitboard& board, Move played, const PvLine& line);

// Searches with the engine's search records, reporting through the program's form of the
// conversation.
void iterative_deepening(SearchState& state, Bitboard& board, const GoLimits& limits, const Reporter& reporter);

// What one iteration over the root moves decided: the best score of its searched moves
// (white's view), and whether it decided anything at all. An iteration cut short before any
// root move's search returned decides nothing: its line is then the one kept from the iteration
// before, and its score means nothing.
struct RootOutcome {
  int32_t best;
  bool decided;
};

// Which pass over the root moves the driver runs. An iteration that keeps several lines runs a
// pass for each: the first over all root moves, each later one without the moves earlier
// passes found best. Only the first reports each move (when asked), keeps the squares of its
// best move for the self-test, stores its best move at the root key and leaves its line in
// best_line; a later pass leaves its line in `pv_best_point` only.
struct RootPass {
  const Move* excluded = nullptr;
  unsigned excluded_count = 0;
  bool first = true;
  bool report_moves = true;
};

// One iteration of depth d over the root list, as the driver runs it: announces the moves,
// reports each searched one, writes every entry's score back into the list, stores the best
// move at the root key and leaves the iteration's line in best_line. `pv_best_point` holds the
// line of the move that last became best, from this iteration or the one before.
RootOutcome root_loop_white(SearchState& state, Bitboard& board, MoveList& list, uint8_t d, uint64_t root_key,
                            const Bitboard& board_copy, PvLine& pv_best_point, const Reporter& reporter = VALMO_REPORTER,
                            const RootPass& pass = RootPass{});
RootOutcome root_loop_black(SearchState& state, Bitboard& board, MoveList& list, uint8_t d, uint64_t root_key,
                            const Bitboard& board_copy, PvLine& pv_best_point, const Reporter& reporter = VALMO_REPORTER,
                            const RootPass& pass = RootPass{});

}  // namespace valmo
