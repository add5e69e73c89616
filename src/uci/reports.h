// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The lines a search's host writes: "info currmove" and the per-move and per-iteration "info"
// lines, in valmo's form and in the standard one. Their blanks, double blanks and trailing
// blanks in valmo's form belong to it.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "board/move_text.h"
#include "io/conversation.h"
#include "io/output.h"
#include "search/records.h"
#include "uci/wdl.h"

namespace valmo {

void print_currmove(Move move, uint8_t currmovenumber, uint8_t depth);

// What valmo's last per-move line showed; a line of the same score and depth is not written
// again, from one search to the next too.
struct RootInfoMemory {
  int32_t last_score = 0;
  uint8_t last_depth = 0;
};

// After every legal root move while no stop was requested. `nodes` counts the legal root
// moves searched so far in the iteration.
void print_root_info(RootInfoMemory& shown, Side side_to_move, const PvLine& line, uint64_t nodes, uint8_t depth,
                     int32_t score);

void print_iteration_info(Side side_to_move, const PvLine& line, uint64_t nps, uint8_t depth, int32_t score,
                          uint64_t node_difference);

// The figures the standard form's lines carry beside the search's own: the nodes of the whole
// search so far, the wall time since the go line was read and how full the table is (per
// mille; below 0: not shown).
struct SearchProgress {
  uint64_t nodes;
  int64_t millis;
  int32_t hashfull = -1;
};

// The standard form of the two info lines: "info depth D seldepth S score ... nodes N nps R
// hashfull H time T pv ...", single blanks, no empty lines, nps = nodes * 1000 / time. The
// driver writes the per-move line when a root move after the first becomes best, the
// iteration line after every iteration. An estimate, when given, follows the score as
// " wdl W D L".
void print_root_info_standard(Side side_to_move, const PvLine& line, SearchProgress progress, uint8_t depth,
                              int32_t score, const WinDrawLoss* wdl = nullptr);
// A cut-short iteration's score is that of its best searched move: a lower bound of the
// iteration's, marked " lowerbound" after the score. With several lines an iteration, each
// names its place (" multipv K" after "info"; 0: a single line, no such field).
void print_iteration_info_standard(Side side_to_move, const PvLine& line, uint8_t depth, int32_t score,
                                   SearchProgress progress, bool lower_bound = false, unsigned multipv = 0,
                                   const WinDrawLoss* wdl = nullptr);

// " score cp N" or " score mate N", turned to the side to move; the mate number is the
// number of plies in the printed line.
void append_score(TextLine& out, Side side_to_move, int32_t score, uint8_t line_length);

// The standard form's score: the same centipawns, a mate in moves of the side that mates,
// positive when the side to move mates, negative when it is mated.
void append_standard_score(TextLine& out, Side side_to_move, int32_t score, uint8_t line_length);

}  // namespace valmo
