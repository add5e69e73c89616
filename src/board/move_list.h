// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The move list of one node: generated moves with their ordering scores.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace valmo {

struct MoveList {
  Move moves[256];
  int32_t scores[256];
  uint8_t capture_count;  // entries written by capture generation
  uint8_t move_count;     // entries in the list
};

// Moves the entry holding `move`, searched from index `place` on, to `place`; the entries in
// between shift up by one and keep their order. False when no such entry is there.
inline bool pull_to(MoveList& list, Move move, unsigned place) {
  for (unsigned k = place; k < list.move_count; ++k) {
    if (list.moves[k] != move) continue;
    const int32_t score = list.scores[k];
    for (unsigned j = k; j > place; --j) {
      list.moves[j] = list.moves[j - 1];
      list.scores[j] = list.scores[j - 1];
    }
    list.moves[place] = move;
    list.scores[place] = score;
    return true;
  }
  return false;
}

}  // namespace valmo
