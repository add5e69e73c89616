// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The search-wide records: control state, key history, principal-variation lines, killers.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace valmo {

// Plies the per-ply records hold; the search treats ply MAX_PLY - 1 as a horizon so that no
// node writes at index MAX_PLY.
constexpr int MAX_PLY = 101;

struct SearchState {
  uint16_t poll_count;       // horizon entries since the last poll
  uint8_t iteration_depth;
  uint8_t stop_search;       // 1 = stop requested
  uint64_t nodes;            // legal moves made by the search twins in this iteration
  char input_line[65538];    // a line read during a search
  uint8_t null_move_on;
  double time_limit;         // seconds; > 0 lets the poll stop the iteration
};

struct KeyHistory {
  uint64_t path_key[MAX_PLY];   // index 0 the root, index p the position at ply p
  uint64_t game_key[1000];      // positions of the game set up by "position", oldest first
  uint16_t game_key_last;       // index of the root position in game_key
};

struct PvLine {
  Move moves[MAX_PLY];
  int32_t score_move;
  uint8_t length;
};

struct PvLines {
  PvLine current_line;  // only its moves: the move searched at each ply of the PV path
  PvLine best_line;     // the line most recently published
  int32_t last_score;   // of the last per-move info line
  uint8_t last_depth;
};

extern SearchState search_state;
extern KeyHistory key_history;
extern PvLines pv_lines;
extern Move killer_1[MAX_PLY];
extern Move killer_2[MAX_PLY];

inline void copy_line(PvLine& to, const PvLine& from) {
  for (unsigned i = 0; i < from.length; ++i) to.moves[i] = from.moves[i];
  to.score_move = from.score_move;
  to.length = from.length;
}

// A terminal node's line: the moves that led to it, with its score.
inline void pv_close_line(int32_t score, uint8_t ply) {
  PvLine& best = pv_lines.best_line;
  for (unsigned i = 0; i < ply; ++i) best.moves[i] = pv_lines.current_line.moves[i];
  best.score_move = score;
  best.length = ply;
}
inline void pv_store_line(const PvLine& local) { copy_line(pv_lines.best_line, local); }
inline void pv_load_line(PvLine& local) { copy_line(local, pv_lines.best_line); }

// Back to the state of program start (tests and the fuzzer run many sessions in one process).
void reset_search_records();

}  // namespace valmo
