// Move ordering inside a node's list: the captures sorted by score, the killers of the ply
// pulled forward, the stored hash move put in front. Every step moves single entries by
// shifting the ones in between, so whatever is not moved keeps its relative order.
#pragma once

#include <cstdint>

#include "board/move_list.h"
#include "search/records.h"

namespace valmo {

// Exchange sort of the capture entries by descending score. The order it leaves among equal
// scores is part of the search's behaviour, so it is kept as it is.
inline void sort_captures(MoveList& list) {
  const unsigned n = list.capture_count;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = i + 1; j < n; ++j)
      if (list.scores[i] < list.scores[j]) {
        const Move m = list.moves[i];
        list.moves[i] = list.moves[j];
        list.moves[j] = m;
        const int32_t s = list.scores[i];
        list.scores[i] = list.scores[j];
        list.scores[j] = s;
      }
}

// Moves the entry holding `move`, searched from index `place` on, to `place`.
inline void pull_to(MoveList& list, Move move, unsigned place) {
  for (unsigned k = place; k < list.move_count; ++k) {
    if (list.moves[k] != move) continue;
    const int32_t score = list.scores[k];
    for (unsigned j = k; j > place; --j) {
      list.moves[j] = list.moves[j - 1];
      list.scores[j] = list.scores[j - 1];
    }
    list.moves[place] = move;
    list.scores[place] = score;
    return;
  }
}

// killer_1 goes to `start`, killer_2 to `start + 1`, each only when it is in the list; a killer
// of 0 matches nothing.
inline void place_killers(uint8_t ply, MoveList& list, unsigned start) {
  if (killer_1[ply]) pull_to(list, killer_1[ply], start);
  if (killer_2[ply]) pull_to(list, killer_2[ply], start + 1);
}

inline void update_killers(uint8_t ply, Move move) {
  if (move == killer_1[ply]) return;
  killer_2[ply] = killer_1[ply];
  killer_1[ply] = move;
}

}  // namespace valmo
