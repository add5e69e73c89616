// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "plain_ordering.h"

#include "board/movegen.h"
#include "hash/hash.h"
#include "search/ordering.h"

namespace valmo::testing {
namespace {

// The killers go after the best capture when it does not lose material, before everything
// else otherwise; the table's move goes in front of all.
template <Side S>
MoveList plain_order(const Bitboard& b, uint8_t ply) {
  MoveList list;
  generate_captures<S>(list, b);
  generate_quiet<S>(list, b);
  sort_captures(list);
  place_killers_on<S>(b, ply, list, (list.capture_count > 0 && list.scores[0] >= 0) ? 1 : 0);
  uint8_t status = 0;
  hash_table.look_hash_move(list, b.hash_key, ply, status);
  return list;
}

}  // namespace

MoveList plain_node_order(const Bitboard& b, uint8_t ply) {
  return b.colour_move ? plain_order<WHITE>(b, ply) : plain_order<BLACK>(b, ply);
}

}  // namespace valmo::testing
