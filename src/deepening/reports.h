// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The lines a search writes: "info currmove", the per-move and per-iteration "info" lines and
// "bestmove". Their blanks, double blanks and trailing blanks belong to the protocol.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "board/move_text.h"
#include "io/output.h"
#include "search/records.h"

namespace valmo {

void print_currmove(Move move, uint8_t currmovenumber, uint8_t depth);

// After every legal root move while no stop was requested. `nodes` counts the legal root
// moves searched so far in the iteration. The score and depth of the last such line are kept
// in the PV lines' record.
void print_root_info(PvLines& pv, Side side_to_move, const PvLine& line, uint64_t nodes, uint8_t depth, int32_t score);

void print_iteration_info(Side side_to_move, const PvLine& line, uint64_t nps, uint8_t depth, int32_t score,
                          uint64_t node_difference);

// " score cp N" or " score mate N", turned to the side to move; the mate number is the
// number of plies in the printed line.
void append_score(TextLine& out, Side side_to_move, int32_t score, uint8_t line_length);

// Whether a score printed for the side to move reads as a mate.
bool is_mate_report(Side side_to_move, int32_t score);

}  // namespace valmo
