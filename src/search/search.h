// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The alpha-beta search and the quiescence search, each as a white and a black twin. Scores
// are white's point of view and never negated: white maximises, black minimises.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "search/records.h"

namespace valmo {

int32_t search_white(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                     uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null);
int32_t search_black(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                     uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null);

int32_t quiescence_white(Bitboard& board, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv);
int32_t quiescence_black(Bitboard& board, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv);

// The null-move test: beta (white) or alpha (black) when passing the move still fails high
// (and the verification agrees), NO_SCORE otherwise.
int32_t null_move_white(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                        uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null, uint8_t child_ply,
                        uint64_t entry_key);
int32_t null_move_black(SearchState& state, Bitboard& board, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                        uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null, uint8_t child_ply,
                        uint64_t entry_key);

// Positions visited, for the bench: interior nodes of the alpha-beta search (a node at its
// horizon is counted by the quiescence search it hands over to) and every quiescence node.
extern uint64_t search_visits;
extern uint64_t quiescence_visits;

}  // namespace valmo
