// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Position setup: the "position" command turns a FEN (or the start position) and a list of
// coordinate moves into the board record and the game's key history.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/bitboard.h"

namespace valmo {

extern const char* const START_FEN_COMMAND;

int file_index(char letter);  // "a".."h" -> 0..7, else -1
int rank_index(char digit);   // "1".."8" -> 0..7, else -1

// Reads the FEN that starts at index 13 of text into the board. Only the first 256 characters
// are looked at. False when a piece would stand outside its rank or beyond the eighth rank.
bool read_fen(Bitboard& board, const char* text, size_t length);

// A board the engine can search: one king a side, no pawn on the first or last rank, at most
// 16 pieces and 8 pawns a side, and the side that has just moved not in check. Castling rights
// without their king and rook at home, and an en-passant square no double step can have made,
// are dropped.
bool make_position_usable(Bitboard& board);

// Plays one move given as text (bytes 1 to 4 the squares, byte 5 the promotion letter or 0).
// False, with a warning printed, when no legal move of the side to move matches.
bool apply_move_text(Bitboard& board, const char move_text[6]);

void reset_game_keys();
void store_game_key(uint64_t key, uint8_t n);

// The whole "position" command.
void set_position(Bitboard& board, const char* line, size_t length);

}  // namespace valmo
