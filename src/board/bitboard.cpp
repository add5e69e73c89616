// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "board/bitboard.h"

#include <cstring>

#include "board/bitops.h"

namespace valmo {

// Zeroes a whole board record, which leaves black to move, and recounts both material totals from
// the piece sets alone.
void clear_board(Bitboard& board) { std::memset(&board, 0, sizeof board); }

void compute_material(Bitboard& b) {
  auto total = [](const uint64_t* pieces) {
    unsigned sum = 0;
    // Stops at the queen, so the king adds nothing to a side's total.
    for (unsigned type = PAWN; type <= QUEEN; ++type) sum += piece_value[type] * unsigned(pop_count(pieces[type]));
    return uint16_t(sum);
  };
  b.value_white_material = total(b.white_piece);
  b.value_black_material = total(b.black_piece);
}

}  // namespace valmo
