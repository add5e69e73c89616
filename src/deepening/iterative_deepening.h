// The search driver: depth after depth over the root moves until a stop rule fires, one
// "info" line per iteration and one "bestmove" line at the end.
#pragma once

#include <cstdint>

#include "board/bitboard.h"

namespace valmo {

// The limits of a "go" line; -1 (-1.0) where a limit was not given. Times are in seconds.
struct GoLimits {
  int32_t depth = -1;
  int32_t movestogo = -1;
  bool infinite = false;
  double wtime = -1.0, btime = -1.0;
  double winc = 0.0, binc = 0.0;
  double movetime = -1.0;
};

// The depth of the last iteration and the time one iteration may take (-1.0: no time limit).
struct Allotment {
  uint8_t depth_limit;
  double time_budget;
};
Allotment allot(const GoLimits& limits, uint8_t colour_move, uint16_t game_key_last);

void iterative_deepening(Bitboard& board, const GoLimits& limits);

// Squares of the root move that last became best; they outlive a search for the self-test.
extern uint8_t best_from, best_to;
// Legal root moves searched in the running iteration.
extern uint64_t root_nodes;

void reset_deepening_state();

}  // namespace valmo
