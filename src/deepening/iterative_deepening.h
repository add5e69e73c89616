// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The search driver: depth after depth over the root moves until a stop rule fires, telling
// its host about each root move and each iteration, and handing back the lines it found.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/move_list.h"
#include "deepening/engine.h"
#include "deepening/search_host.h"
#include "search/records.h"

namespace valmo {

// The deepest iteration, and the most lines an iteration keeps.
constexpr uint8_t MAX_ITERATION = 50;
constexpr unsigned MAX_LINES = 64;

// Whether a score (white's view) is a mate found for either side: the deepening goes no deeper.
inline bool is_mate_found(Side side_to_move, int32_t score) {
  const int32_t s = side_to_move == WHITE ? score : -score;
  return s > MATE_FOUND || s < -MATE_FOUND;
}

// When the search's time is up, as its maker planned it. Between iterations: once an
// iteration from the fourth on ends past the budget, measured on the wall since the origin or
// as that iteration's own processor time. Inside an iteration: the poll's processor-time
// limit of one iteration, and the deadline on the wall since the origin that ends a search
// inside any iteration after the first.
struct TimePlan {
  bool timed = false;             // a budget is in force, whatever its value
  double budget = -1.0;           // seconds
  bool on_wall = false;           // the budget counts wall time since the origin
  double in_search_limit = -1.0;  // processor seconds; -1 none
  int64_t deadline_micros = 0;    // 0 none
  int64_t origin_micros = 0;      // the wall clock the plan runs from

  // Whether the deepening ends after iteration `depth`, having spent `spent` seconds on the
  // clock the plan counts.
  bool time_is_up(unsigned depth, double spent) const { return timed && spent > budget && depth >= 4; }
};

// What a search is asked: chess and limits only.
struct SearchRequest {
  uint8_t depth = MAX_ITERATION;  // the last iteration
  uint64_t nodes = 0;             // > 0: no iteration starts, and none after the first goes on, past this count
  uint8_t lines = 1;              // best lines each iteration finds (1 to MAX_LINES)
  uint16_t root_move_count = 0;   // the root moves it may search, in this order; none: all
  Move root_moves[256];
  TimePlan time;
  bool until_input = false;       // only the input ends it: it stops when the input ends
  bool pondering = false;         // no time limit until the ponderhit starts the plan
};

struct SearchLine {
  PvLine line;
  int32_t score;  // white's view
  uint8_t depth;
  bool cut_short;  // a stop cut its pass short: the score is the best of the moves searched
};

// What the search found: the lines its last reported iteration found itself, best first (one
// unless it was asked for more; none when no iteration was reported; a report cut short by a
// stop also shows lines of the depth before, which are not among these), and how it ended. The
// best line itself is also the records' best line, with its squares, for the self-test.
struct SearchResult {
  Side side_to_move;
  unsigned line_count;
  SearchLine lines[MAX_LINES];
  bool stopped_by_input;  // a stop came from the input
  bool pondering;         // asked to ponder, and no ponderhit came
  int64_t origin_micros;  // the wall clock the plan ran from at the end: the request's, or the ponderhit
  MoveList search_order;  // the root moves in the order the next iteration would take them
};

// Runs the search of the engine's position with the engine's records and table.
void iterative_deepening(Engine& engine, const SearchRequest& request, const SearchHost& host, SearchResult& result);

// Where the table keeps a root move: entry `index` of the root list, with its score, at the
// root key for an iteration of `depth`.
struct RootEntry {
  const MoveList& list;
  uint8_t index;
  uint64_t key;
  int32_t score;
  uint8_t depth;
};

// Makes a root line the search's best: the records' best line, the squares of the root move
// that the self-test checks against the line at the end, and, with an entry, the table's move
// for the root.
void make_best(SearchState& state, const PvLine& line, Move move, const RootEntry* entry);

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
// passes found best. Only the first makes its line the best; a later pass leaves its line in
// `pv_best_point` only. With a single line the host hears of each root move searched.
struct RootPass {
  const Move* excluded = nullptr;
  unsigned excluded_count = 0;
  bool first = true;
  bool report_moves = true;
};

// What an iteration over the root moves works on: the root list (its scores are written back),
// the depth, the root position's key, and the copy of the root board the self-test compares the
// board with once the moves are taken back.
struct RootIteration {
  MoveList& list;
  uint8_t depth;
  uint64_t root_key;
  const Bitboard& board_copy;
};

// One iteration over the root list, as the driver runs it: announces the moves, reports each
// searched one, writes every entry's score back into the list and makes the iteration's line the
// best. `pv_best_point` holds the line of the move that last became best, from this iteration or
// the one before.
RootOutcome root_loop_white(SearchState& state, Bitboard& board, const RootIteration& iteration,
                            PvLine& pv_best_point, const SearchHost& host, const RootPass& pass = RootPass{});
RootOutcome root_loop_black(SearchState& state, Bitboard& board, const RootIteration& iteration,
                            PvLine& pv_best_point, const SearchHost& host, const RootPass& pass = RootPass{});

}  // namespace valmo
