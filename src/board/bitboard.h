// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The board record: the position held as piece sets and as per-square piece tables,
// with side to move, castling and en-passant state, key and material.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace valmo {

struct Bitboard {
  uint64_t all_piece;
  uint64_t all_white_piece;
  uint64_t all_black_piece;
  uint64_t white_piece[7];  // by piece type; index 0 stays 0
  uint64_t black_piece[7];
  uint8_t white_name_from_coord[64];  // piece type on each square, 0 where no white piece stands
  uint8_t black_name_from_coord[64];
  uint8_t colour_move;         // 1 = white to move, 0 = black
  uint8_t taking_passage_yes;  // 1 right after a double pawn step
  uint8_t taking_passage_x;    // file of the square the pawn passed over
  uint8_t taking_passage_y;    // rank of that square
  uint8_t castling_Q;
  uint8_t castling_K;
  uint8_t castling_q;
  uint8_t castling_k;
  uint64_t hash_key;
  uint16_t value_white_material;
  uint16_t value_black_material;
  uint64_t capture_targets_saved;  // quiescence scratch: the opponent's set while some kinds are hidden
};

// What make fills and unmake reads: the side to move, the en-passant fields and castling rights
// before the move. With the side to move the block is eight bytes, one word to copy.
struct MoveUndo {
  uint8_t colour_move;
  uint8_t taking_passage_yes;
  uint8_t taking_passage_x;
  uint8_t taking_passage_y;
  uint8_t castling_Q;
  uint8_t castling_K;
  uint8_t castling_q;
  uint8_t castling_k;
};
static_assert(sizeof(MoveUndo) == 8);

void clear_board(Bitboard& board);

// Sets both material fields from the piece sets.
void compute_material(Bitboard& board);

}  // namespace valmo
