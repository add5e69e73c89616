// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Consistency checks run around every search. A failed check prints a line beginning with
// "ERROR" (or the board-field messages) among the protocol lines; the search goes on.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/bitboard.h"
#include "io/conversation.h"

namespace valmo {

// Each finding goes out through the notice writer of the program's form.
// One message per field of `board` that differs from `copy`, in a fixed order.
void compare_boards(NoticeWriter notice, const Bitboard& copy, const Bitboard& board);

void check_material(NoticeWriter notice, const Bitboard& board, int32_t balance);
void check_root_key(NoticeWriter notice, const Bitboard& board, uint64_t root_key);
void check_best_squares(NoticeWriter notice, uint32_t best_move, uint8_t best_from, uint8_t best_to);
void report_value_mismatch(NoticeWriter notice, bool white_to_move);

// The trace file every search opens for appending and closes again, writing nothing. Opening
// closes what a search cut off by the program's end (in tests) left open.
void open_trace_file(std::FILE*& file);
void close_trace_file(std::FILE*& file);

}  // namespace valmo
