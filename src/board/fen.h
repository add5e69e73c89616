// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Reading a position from FEN text into the board record, and the checks that make a board
// one the engine can search.
#pragma once

#include <cstddef>

#include "board/bitboard.h"

namespace valmo {

// The start position as the "position fen" line the reader takes it from (note the blank at
// its end).
// The start position, as the position command reads it.
extern const char* const START_FEN;

int file_index(char letter);  // "a".."h" -> 0..7, else -1
int rank_index(char digit);   // "1".."8" -> 0..7, else -1

// Reads the FEN that starts at index 13 of text into the board. Only the first 256 characters
// are looked at. False when a piece would stand outside its rank or beyond the eighth rank.
// Reads a FEN (the text alone, without the command around it).
bool read_fen(Bitboard& board, const char* fen, size_t length);

// A board the engine can search: one king a side, no pawn on the first or last rank, at most
// 16 pieces and 8 pawns a side, and the side that has just moved not in check. Castling rights
// without their king and rook at home, and an en-passant square no double step can have made,
// are dropped.
bool make_position_usable(Bitboard& board);

}  // namespace valmo
