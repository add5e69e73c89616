// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Move ordering inside a node's list: the captures sorted by score, the killers of the ply
// pulled forward, the stored hash move put in front. Every step moves single entries by
// shifting the ones in between, so whatever is not moved keeps its relative order.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/move_list.h"
#include "board/movegen.h"
#include "board/side_traits.h"
#include "hash/hash.h"
#include "search/records.h"

namespace valmo {

// Exchange sort of the capture entries by descending score. The order it leaves among equal
// scores is part of the search's behaviour, so it is kept as it is: entry i is held aside while
// it is exchanged with each later entry of a higher score. A list already in descending order
// would see no exchange.
//
// One pass settles entry i and touches only the entries from i on, so the passes can also be
// run one at a time, just before the entry is needed (the quiescence search, where most nodes
// cut off at the first capture, does so).
inline void sort_pass(MoveList& list, unsigned i) {
  const unsigned n = list.capture_count;
  Move move = list.moves[i];
  int32_t score = list.scores[i];
  for (unsigned j = i + 1; j < n; ++j)
    if (score < list.scores[j]) {
      const Move m = list.moves[j];
      const int32_t s = list.scores[j];
      list.moves[j] = move;
      list.scores[j] = score;
      move = m;
      score = s;
    }
  list.moves[i] = move;
  list.scores[i] = score;
}

// Whether the capture entries are already in descending order, so that no pass would change them.
inline bool captures_in_order(const MoveList& list) {
  const unsigned n = list.capture_count;
  unsigned sorted = 1;
  while (sorted < n && list.scores[sorted - 1] >= list.scores[sorted]) ++sorted;
  return sorted >= n;
}

inline void sort_captures(MoveList& list) {
  if (captures_in_order(list)) return;
  for (unsigned i = 0; i + 1 < list.capture_count; ++i) sort_pass(list, i);
}

// The move list of a search node in the order it is searched, with the quiet moves generated
// only when the move loop reaches them: most nodes end on the table's move, a capture or a
// killer. Until then the list holds exactly the entries that the fully generated and ordered
// list holds before its first quiet move that was not pulled forward; the quiet moves pulled
// forward are remembered, so that generating the rest leaves them out and the list ends up
// entry for entry as the full one.
template <Side S>
struct NodeMoves {
  MoveList list;
  bool quiets_pending = false;  // the quiet moves are still to be generated
  uint8_t pulled_count = 0;
  Move pulled[3];               // quiet moves pulled forward while they were pending

  // The node's order: sorted captures, the killers of the ply at `start`, the table's move in
  // front. The quiet moves wait until the loop reaches them when their count, bounded by the
  // material (13 for every 400, a bishop's share, and 10 for the king), cannot overflow the
  // 8-bit list counts. Every generated move names the piece standing on its origin square, so
  // a killer whose piece is not there is not in the list and is not looked for.
  void order(const Bitboard& b, const SearchState& st, uint8_t ply) {
    generate_captures<S>(list, b);
    sort_captures(list);
    if (list.capture_count + (unsigned(side_material<S>(b)) * 13 + 399) / 400 + 10 <= 255) quiets_pending = true;
    else generate_quiet<S>(list, b);
    const unsigned start = (list.capture_count > 0 && list.scores[0] >= 0) ? 1 : 0;
    const uint8_t* own = side_names<S>(b);
    const Move k1 = st.killer_1[ply], k2 = st.killer_2[ply];
    if (k1 && own[move_from(k1)] == move_piece(k1)) pull(b, k1, start);
    if (k2 && own[move_from(k2)] == move_piece(k2)) pull(b, k2, start + 1);
    Move stored;
    if (st.table->stored_move(b.hash_key, stored)) pull(b, stored, 0);
  }

  // pull_to: the entry holding `move`, searched from index `place` on, goes to `place`. A
  // pending quiet move is asked of the generator's rules and inserted.
  void pull(const Bitboard& b, Move move, unsigned place) {
    if (quiets_pending && place > list.move_count) generate_rest(b);  // the search starts among them
    for (unsigned k = place; k < list.move_count; ++k)
      if (list.moves[k] == move) {
        pull_to(list, move, place);
        return;
      }
    if (!quiets_pending || pulled_count == 3 || !quiet_generated<S>(b, move)) return;
    for (unsigned i = 0; i < pulled_count; ++i)
      if (pulled[i] == move) return;
    for (unsigned j = list.move_count; j > place; --j) {
      list.moves[j] = list.moves[j - 1];
      list.scores[j] = list.scores[j - 1];
    }
    list.moves[place] = move;
    list.scores[place] = 0;  // a quiet entry's score is never read
    ++list.move_count;
    pulled[pulled_count++] = move;
  }

  // Appends the quiet moves in generation order, without those already pulled forward.
  void generate_rest(const Bitboard& b) {
    const unsigned first = list.move_count;
    generate_quiet<S>(list, b);
    quiets_pending = false;
    if (!pulled_count) return;
    unsigned kept = first;
    for (unsigned k = first; k < list.move_count; ++k) {
      bool was_pulled = false;
      for (unsigned i = 0; i < pulled_count; ++i) was_pulled |= list.moves[k] == pulled[i];
      if (was_pulled) continue;
      list.moves[kept] = list.moves[k];
      list.scores[kept] = list.scores[k];
      ++kept;
    }
    list.move_count = uint8_t(kept);
  }
};

inline void update_killers(SearchState& st, uint8_t ply, Move move) {
  if (move == st.killer_1[ply]) return;
  st.killer_2[ply] = st.killer_1[ply];
  st.killer_1[ply] = move;
}

}  // namespace valmo
