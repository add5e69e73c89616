// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Static evaluation: centipawns from white's point of view, whatever side is to move.
#pragma once

#include <cstdint>

#include "board/bitboard.h"

namespace valmo {

// The positional part: king placement and shield, pawn placement, unopposed, passed and
// doubled pawns, rook mobility along the rook's file, bishop and knight squares.
int32_t eval_positional(const Bitboard& board);

// The whole static score: positional part plus the material difference.
inline int32_t static_score(const Bitboard& b) {
  return eval_positional(b) + int32_t(b.value_white_material) - int32_t(b.value_black_material);
}

}  // namespace valmo
