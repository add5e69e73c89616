// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "board/zobrist.h"

#include <cstring>

#include "board/key_numbers.h"

namespace valmo {

// Fills the table piece_key reads and computes a position's key from scratch, the value the
// header's move-by-move updates must also arrive at.
uint64_t zobrist_piece_keys[2 * 7 * 64];

void init_zobrist_keys() {
  for (unsigned colour = 0; colour < 2; ++colour)
    for (unsigned type = 1; type <= 6; ++type)
      for (unsigned square = 0; square < 64; ++square) {
        // Separate initialisers run left to right; calls inside one XOR expression could draw in
        // any order and change the table.
        const uint64_t r1 = next_key_number(), r2 = next_key_number(), r3 = next_key_number();
        const uint64_t r4 = next_key_number(), r5 = next_key_number();
        // The low 15 bits come from r1 alone, and r5 reaches only the top five.
        zobrist_piece_keys[colour * 448 + type * 64 + square] = r1 ^ (r2 << 15) ^ (r3 << 31) ^ (r4 << 47) ^ (r5 << 59);
      }
}

void reset_zobrist_keys() { std::memset(zobrist_piece_keys, 0, sizeof zobrist_piece_keys); }

// Needs a filled table: over a zeroed one, pieces add nothing to the key.
void compute_hash_key(Bitboard& b) {
  uint64_t key = 0;
  for (unsigned s = 0; s < 64; ++s) {
    if (b.white_name_from_coord[s]) key ^= piece_key(WHITE, b.white_name_from_coord[s], s);
    if (b.black_name_from_coord[s]) key ^= piece_key(BLACK, b.black_name_from_coord[s], s);
  }
  // Black to move adds nothing, so each move toggles this one constant.
  if (b.colour_move == 1) key ^= ZOBRIST_WHITE_TO_MOVE;
  if (b.castling_K) key ^= ZOBRIST_CASTLING_K;
  if (b.castling_Q) key ^= ZOBRIST_CASTLING_Q;
  if (b.castling_k) key ^= ZOBRIST_CASTLING_k;
  if (b.castling_q) key ^= ZOBRIST_CASTLING_q;
  if (b.taking_passage_yes) key ^= passage_key(b.taking_passage_x, b.taking_passage_y);
  b.hash_key = key;
}

}  // namespace valmo
