// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "plain_ordering.h"

#include "board/movegen.h"
#include "hash/hash.h"
#include "search/ordering.h"
#include "search/records.h"

namespace valmo::testing {
namespace {

// killer_1 goes to `start`, killer_2 to `start + 1`, each only when it is in the list; a killer
// of 0 matches nothing. Every generated move names the piece standing on its origin square, so
// a killer whose piece is not there is not in the list and is not looked for.
template <Side S>
void place_killers_on(const SearchState& st, const Bitboard& b, uint8_t ply, MoveList& list, unsigned start) {
  const uint8_t* own = side_names<S>(b);
  const Move k1 = st.killer_1[ply], k2 = st.killer_2[ply];
  if (k1 && own[move_from(k1)] == move_piece(k1)) pull_to(list, k1, start);
  if (k2 && own[move_from(k2)] == move_piece(k2)) pull_to(list, k2, start + 1);
}

// The killers go after the best capture when it does not lose material, before everything
// else otherwise; the table's move goes in front of all.
template <Side S>
MoveList plain_order(const SearchState& st, const Bitboard& b, uint8_t ply) {
  MoveList list;
  generate_captures<S>(list, b);
  generate_quiet<S>(list, b);
  sort_captures(list);
  place_killers_on<S>(st, b, ply, list, (list.capture_count > 0 && list.scores[0] >= 0) ? 1 : 0);
  uint8_t status = 0;
  st.table->look_hash_move(list, b.hash_key, ply, status);
  return list;
}

}  // namespace

MoveList plain_node_order(const SearchState& st, const Bitboard& b, uint8_t ply) {
  return b.colour_move ? plain_order<WHITE>(st, b, ply) : plain_order<BLACK>(st, b, ply);
}

}  // namespace valmo::testing
