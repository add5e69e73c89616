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

int32_t search_white(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                     uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null);
int32_t search_black(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                     uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null);

// The quiescence search at a node's horizon.
template <Side S>
int32_t quiescence(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv);
inline constexpr auto& quiescence_white = quiescence<WHITE>;
inline constexpr auto& quiescence_black = quiescence<BLACK>;

// The null-move test: beta (white) or alpha (black) when passing the move still fails high
// (and the verification agrees), NO_SCORE otherwise.
template <Side S>
int32_t null_move(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                  uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null, uint8_t child_ply,
                  uint64_t entry_key);
inline constexpr auto& null_move_white = null_move<WHITE>;
inline constexpr auto& null_move_black = null_move<BLACK>;

}  // namespace valmo
