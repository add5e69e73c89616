// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-uci's win/draw/loss estimate (UCI_ShowWDL): how often Valmo's own games went on to be
// won, drawn and lost from a score, as a logistic curve whose midpoint and width depend on the
// material left on the board. scripts/fit_wdl.py fits the constants to recorded games.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "deepening/reports.h"

namespace valmo {

// The material both sides have on the board: pawn 1, knight and bishop 3, rook 5, queen 9.
unsigned material_count(const Bitboard& position);

// The estimate for the side to move from its score (centipawns; beyond the mate bound a mate,
// which is won or lost outright) with `material` on the board. The win and loss of a score and
// of its negation are swapped, the win never falls and the loss never rises as the score
// rises, and the three always sum to 1000. Only basic floating-point operations are used, so
// that every build computes the same figures.
WinDrawLoss wdl_from(int32_t score, unsigned material);

// The same for a position: the form the driver calls.
WinDrawLoss estimate_wdl(const Bitboard& position, int32_t score);

}  // namespace valmo
