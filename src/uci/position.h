// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Position setup: the "position" command turns a FEN (or the start position) and a list of
// coordinate moves into the board record and the game's key history.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/bitboard.h"
#include "io/conversation.h"
#include "search/records.h"

namespace valmo {

// Plays one move given as text (bytes 1 to 4 the squares, byte 5 the promotion letter or 0).
// False, with a warning in the program's form, when no legal move of the side to move matches.
bool apply_move_text(Bitboard& board, const char move_text[6], NoticeWriter notice = write_plain_notice);

void reset_game_keys(GameHistory& history);
void store_game_key(GameHistory& history, uint64_t key, uint8_t n);

// The whole "position" command: the board and the game that led to it; its warnings in the
// program's form.
void set_position(Bitboard& board, GameHistory& history, const char* line, size_t length,
                  NoticeWriter notice = write_plain_notice);

}  // namespace valmo
