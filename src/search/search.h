// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The alpha-beta search and the quiescence search, each as a white and a black twin. Scores
// are white's point of view and never negated: white maximises, black minimises. A node at
// its horizon (ply = depth) hands over to the quiescence search of its side.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/types.h"
#include "search/records.h"

namespace valmo {

// What a node of the alpha-beta search is, besides its window: how far it searches, where it
// stands on the path and how it was reached. Small enough to travel by value; a child's is
// made from its parent's at the move.
struct Node {
  uint8_t depth;      // the ply of the horizon, not the plies left: the node is at it once ply reaches it
  uint8_t ply;        // 0 at the root
  uint8_t last_kind;  // move_kind of the move that led here (a null move keeps the one before it)
  bool pv;            // on the principal variation: searched on the whole window, its line collected
  bool in_check;      // the side to move is in check, as its parent's attack test found
  bool no_null;       // below a null move, where no other is tried
};

int32_t search_white(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, Node node);
int32_t search_black(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, Node node);

// The quiescence search at a node's horizon; collect_pv when that node is on the principal
// variation.
template <Side S>
int32_t quiescence(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv);
inline constexpr auto& quiescence_white = quiescence<WHITE>;
inline constexpr auto& quiescence_black = quiescence<BLACK>;

// The null-move test of a node on entry (the board as the node found it): beta (white) or
// alpha (black) when passing the move still fails high (and the verification agrees),
// NO_SCORE otherwise.
template <Side S>
int32_t null_move(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, Node node);
inline constexpr auto& null_move_white = null_move<WHITE>;
inline constexpr auto& null_move_black = null_move<BLACK>;

}  // namespace valmo
