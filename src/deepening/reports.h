// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The lines a search writes: "info currmove", the per-move and per-iteration "info" lines and
// "bestmove". Their blanks, double blanks and trailing blanks belong to the protocol.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/types.h"
#include "board/move_text.h"
#include "io/conversation.h"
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

// The figures the standard form's lines carry beside the search's own: the nodes of the whole
// search so far, the wall time since the go line was read and how full the table is (per
// mille; below 0: not shown).
struct SearchProgress {
  uint64_t nodes;
  int64_t millis;
  int32_t hashfull = -1;
};
SearchProgress search_progress(const SearchState& state);

// A win/draw/loss estimate for the side to move, in per mille, the three summing to 1000.
struct WinDrawLoss {
  uint16_t win, draw, loss;
};

// The standard form of the two info lines: "info depth D seldepth S score ... nodes N nps R
// hashfull H time T pv ...", single blanks, no empty lines, nps = nodes * 1000 / time. The
// driver writes the per-move line when a root move after the first becomes best, the
// iteration line after every iteration.
void print_root_info_standard(Side side_to_move, const PvLine& line, SearchProgress progress, uint8_t depth,
                              int32_t score, const WinDrawLoss* wdl = nullptr);
// A cut-short iteration's score is that of its best searched move: a lower bound of the
// iteration's, marked " lowerbound" after the score. With several lines an iteration, each
// names its place (" multipv K" after "info"; 0: a single line, no such field). An estimate,
// when given, follows the score as " wdl W D L".
void print_iteration_info_standard(Side side_to_move, const PvLine& line, uint8_t depth, int32_t score,
                                   SearchProgress progress, bool lower_bound = false, unsigned multipv = 0,
                                   const WinDrawLoss* wdl = nullptr);

// What the driver reports of an iteration, one line of it.
struct IterationReport {
  Side side_to_move;
  const PvLine* line;
  uint8_t depth;
  int32_t score;          // white's view
  uint64_t nps;           // of the iteration's processor time (valmo's form)
  uint64_t node_difference;  // this iteration's nodes less the previous one's (valmo's form)
  bool lower_bound;       // cut short: the best of the moves it searched
  unsigned multipv;       // 1, 2, ... when the search keeps several lines, else 0
  bool shows_wdl = false;  // the estimate below goes with the line
  WinDrawLoss wdl{};
};

// The estimate of a score (the side to move's view) in the root position.
using WdlModel = WinDrawLoss (*)(const Bitboard& position, int32_t score);

// The form of the conversation, as the driver meets it: one record of operations, chosen once
// by the program's loop and handed to the driver for the whole search.
struct Reporter {
  NoticeWriter notice;  // self-test findings and warnings
  // Before a legal root move is searched.
  void (*currmove)(const SearchState& state, Move move, uint8_t currmovenumber, uint8_t depth);
  // After a root move whose search returned before any stop; `improved` when it became best,
  // then with the estimate of its score when the lines carry one.
  void (*root_move)(SearchState& state, Side side_to_move, const PvLine& line, uint8_t depth, int32_t score,
                    bool improved, const WinDrawLoss* wdl);
  void (*iteration)(const SearchState& state, const IterationReport& report);
  // The bestmove line is the search's last (a client may stop reading there): the self-test
  // of its squares goes out before it.
  bool bestmove_last;
  // The bestmove line names the expected reply (" ponder P") when there is one.
  bool names_ponder_move;
  // The info lines carry this estimate (null: none).
  WdlModel wdl;
};

// valmo's own bytes, and the protocol's common form.
extern const Reporter VALMO_REPORTER;
extern const Reporter STANDARD_REPORTER;

// " score cp N" or " score mate N", turned to the side to move; the mate number is the
// number of plies in the printed line.
void append_score(TextLine& out, Side side_to_move, int32_t score, uint8_t line_length);

// The standard form's score: the same centipawns, a mate in moves of the side that mates,
// positive when the side to move mates, negative when it is mated.
void append_standard_score(TextLine& out, Side side_to_move, int32_t score, uint8_t line_length);

// Whether a score printed for the side to move reads as a mate.
bool is_mate_report(Side side_to_move, int32_t score);

}  // namespace valmo
