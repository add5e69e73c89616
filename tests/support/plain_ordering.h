// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Test support: a node's move list in the order the search takes it, built the plain way: every
// move generated at once, the captures sorted, the ply's killers placed and the table's move put
// in front. The search builds the same list lazily (NodeMoves); this is what it must equal.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/move_list.h"
#include "search/records.h"

namespace valmo::testing {

// The list of the side to move on `b`, with the killers of `ply` and the move the records'
// table holds for b.hash_key. The table must exist.
MoveList plain_node_order(const SearchState& st, const Bitboard& b, uint8_t ply);

}  // namespace valmo::testing
