// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The search-wide records: control state, key history, principal-variation lines, killers,
// the iteration's clock and the counters. They live together in one SearchState, which every
// node, quiescence included, reaches through its `state` argument; the driver sets it up with
// start_search before the first iteration and start_iteration before each. The engine record
// that owns them also owns the table and the game history they point to.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace valmo {

// Plies the per-ply records hold; the search treats ply MAX_PLY - 1 as a horizon so that no
// node writes at index MAX_PLY.
constexpr int MAX_PLY = 101;

// The positions of the game the command loop set up, oldest first; the last is the root.
struct GameHistory {
  uint64_t keys[1000];
  uint16_t last;  // index of the root position
};

struct KeyHistory {
  uint64_t path_key[MAX_PLY];  // index 0 the root, index p the position at ply p
  const GameHistory* game;     // the game before the root, owned by the engine record
};

struct PvLine {
  Move moves[MAX_PLY];
  int32_t score_move;
  uint8_t length;
};

struct PvLines {
  PvLine current_line;  // only its moves: the move searched at each ply of the PV path
  PvLine best_line;     // the line most recently published
};

// Readings of the processor time used by the process, in microseconds; start_ticks is taken
// when each iteration starts.
struct SearchClock {
  int64_t start_ticks;
  int64_t now_ticks;
};

// What the running search adds to the poll's rules.
struct InterruptGuards {
  bool stop_at_end_of_input;   // a search that only the input ends stops when the input does
  // The time plan runs from `origin_micros` on the wall: the request's start, or the ponderhit
  // for a pondering search. A deadline in force ends the search once that much wall time has
  // passed since the origin; 0 is none.
  int64_t origin_micros;
  int64_t deadline_micros;
  uint64_t node_limit;         // > 0: the search ends once it has counted this many nodes
  // A pondering search runs without a time limit until the ponderhit turns it into the search
  // on the clocks it was asked for; these are that search's limits, started at the ponderhit.
  bool pondering;
  double ponderhit_time_limit;
  int64_t ponderhit_deadline_micros;
};

class Hash;

// What the program's loop makes of its input when the search looks at it: the loop reads and
// answers lines by its own rules, and tells the search only what concerns it.
enum class InputAnswer : uint8_t {
  NOTHING,    // no line, or one the search need not know of
  STOP,       // the input asks the search to stop
  PONDERHIT,  // a pondering search becomes its own
  ENDED,      // the input has ended, or cannot be read on
};

// The look at the input the poll takes; without one the poll reads nothing.
struct InputLook {
  void* context;
  InputAnswer (*look)(void* context);
};

struct SearchState {
  uint16_t poll_count;       // horizon entries since the last poll
  uint16_t guard_mask;       // the guards are looked at when poll_count & guard_mask is 0
  uint8_t iteration_depth;
  uint8_t stop_search;       // 1 = stop requested
  bool stop_line_read;       // the stop came from the input ("stop", or its end), not from a limit
  uint8_t node_limited;      // 1 under a node limit: its count is kept exact (start_search)
  uint64_t nodes;            // legal moves made by the search twins in this iteration
  uint8_t null_move_on;
  double time_limit;         // seconds; > 0 lets the poll stop the iteration

  KeyHistory key_history;
  PvLines pv_lines;
  Move killer_1[MAX_PLY];
  Move killer_2[MAX_PLY];
  SearchClock clock;
  InterruptGuards guards;
  InputLook input;

  // Squares of the root move that last became best; they outlive a search for the self-test.
  uint8_t best_from, best_to;
  uint64_t root_nodes;  // legal root moves searched in the running iteration
  uint64_t completed_nodes;  // root_nodes + nodes of every completed iteration of this search
  // Positions visited, for the bench: interior nodes of the alpha-beta search (a node at its
  // horizon is counted by the quiescence search it hands over to) and every quiescence node.
  uint64_t search_visits;
  uint64_t quiescence_visits;

  Hash* table;  // the engine record's transposition table
};

// Before the first iteration: no stop request, the poll counter at 0, no completed nodes, the
// path keys from the root's key (every other ply's key holds its own index, so that no two plies repeat by
// accident), the in-search time limit and the guards of this go line.
void start_search(SearchState& state, uint64_t root_key, double time_limit, const InterruptGuards& guards);

// The nodes of the whole search so far: the completed iterations and the running one.
inline uint64_t searched_nodes(const SearchState& state) {
  return state.completed_nodes + state.root_nodes + state.nodes;
}

// Before each iteration of depth d: the node counters at 0, the iteration's clock started,
// no killers, null moves on.
void start_iteration(SearchState& state, uint8_t d);

inline void copy_line(PvLine& to, const PvLine& from) {
  for (unsigned i = 0; i < from.length; ++i) to.moves[i] = from.moves[i];
  to.score_move = from.score_move;
  to.length = from.length;
}

// A terminal node's line: the moves that led to it, with its score.
inline void pv_close_line(PvLines& pv, int32_t score, uint8_t ply) {
  PvLine& best = pv.best_line;
  for (unsigned i = 0; i < ply; ++i) best.moves[i] = pv.current_line.moves[i];
  best.score_move = score;
  best.length = ply;
}
inline void pv_store_line(PvLines& pv, const PvLine& local) { copy_line(pv.best_line, local); }
inline void pv_load_line(const PvLines& pv, PvLine& local) { copy_line(local, pv.best_line); }

}  // namespace valmo
