// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Playing one entry of a generated list only when it is legal: the move is made, and taken
// back again when it leaves the mover's own king attacked. Position setup, the driver's list of
// legal root moves, searchmoves and the check of a reported line use it; the search tests
// legality itself.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/move_list.h"

namespace valmo {

// Plays list entry `index` for the side to move; false, with the board as it was, when the
// move would leave that side's king attacked.
inline bool play_if_legal(Bitboard& b, const MoveList& list, uint8_t index, MoveUndo& undo) {
  if (b.colour_move) {
    make_move_white(b, index, undo, list.moves);
    if (!white_king_attacked(b)) return true;
    unmake_move_white(b, index, undo, list.moves);
  } else {
    make_move_black(b, index, undo, list.moves);
    if (!black_king_attacked(b)) return true;
    unmake_move_black(b, index, undo, list.moves);
  }
  return false;
}

// Takes back list entry `index`, played by play_if_legal (the side to move is now the other).
inline void take_back(Bitboard& b, const MoveList& list, uint8_t index, const MoveUndo& undo) {
  if (b.colour_move) unmake_move_black(b, index, undo, list.moves);
  else unmake_move_white(b, index, undo, list.moves);
}

// The legal entries of a generated list, in list order, written to `legal`; their number. The
// board is as it was afterwards.
inline unsigned legal_moves(Bitboard& b, const MoveList& list, Move* legal) {
  unsigned count = 0;
  for (unsigned i = 0; i < list.move_count; ++i) {
    MoveUndo undo;
    if (!play_if_legal(b, list, uint8_t(i), undo)) continue;
    take_back(b, list, uint8_t(i), undo);
    legal[count++] = list.moves[i];
  }
  return count;
}

}  // namespace valmo
