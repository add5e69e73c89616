// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Test support: boards set up from FEN texts, the positions the tree walks start from, and
// the texts tests use to name squares and moves and to tell two boards apart.
#pragma once

#include <string>

#include "board/bitboard.h"
#include "board/types.h"

namespace valmo::testing {

// A board straight from the FEN reader and nothing else: no sanity check, no material, no
// key. The reader must accept the text.
Bitboard read_board(const std::string& fen);

// read_board with the material totals the search would carry.
Bitboard board_from_fen(const std::string& fen);

// The colour-mirrored twin: ranks flipped, colours, side to move, castling rights and the
// en-passant rank swapped.
std::string mirror_fen(const std::string& fen);

// "e4" gives 28.
int square_of(const char* name);

// A move in coordinate notation: "e2e4", a promotion with its lower-case letter ("e7e8q").
std::string text_of(Move m);

// Start positions for the tree walks: the standard perft positions, the fourth also with the
// colours swapped, and two with all castling rights and en passant: one with promotions for
// both sides, one where two pawns can take the same double step.
constexpr int WALK_POSITION_COUNT = 9;
extern const char* const WALK_POSITIONS[WALK_POSITION_COUNT];

// Every field that differs, by name; empty when the boards are equal field for field. For
// boards reached by different roads (`replayed`), the en-passant file and rank are left out
// where neither board has an en-passant square (a FEN's "-" gives 0 while replayed moves keep
// old values), and so is the material, which only the search driver sets and which replayed
// captures count down from whatever it was.
std::string differences(const Bitboard& a, const Bitboard& b, bool replayed = false);

// Fails with `differences` unless `after` has every field of `before` back, the quiescence
// scratch field capture_targets_saved excepted: what a search must leave as it found it.
void expect_same_board(const Bitboard& before, const Bitboard& after, const std::string& where);

}  // namespace valmo::testing
