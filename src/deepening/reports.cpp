// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "deepening/reports.h"

namespace valmo {

namespace {

constexpr int32_t MATE_REPORT = 900000;  // beyond this a score is reported as a mate

void append_line(TextLine& out, const PvLine& line) {
  for (unsigned i = 0; i < line.length; ++i) append_move(out, line.moves[i]).text(" ");
}

}  // namespace

bool is_mate_report(Side side, int32_t score) {
  const int32_t s = side == WHITE ? score : -score;
  return s > MATE_REPORT || s < -MATE_REPORT;
}

void append_score(TextLine& out, Side side, int32_t score, uint8_t length) {
  const int32_t s = side == WHITE ? score : -score;
  if (s > MATE_REPORT) out.text(" score mate ").number(length);
  else if (s < -MATE_REPORT) out.text(" score mate ").number(-int(length));
  else out.text(" score cp ").number(s);
}

void print_currmove(Move move, uint8_t currmovenumber, uint8_t depth) {
  TextLine out;
  append_move_squares(out.text("info currmove "), move).text(" currmovenumber ").number(currmovenumber);
  out.text(" depth ").number(depth).text("\n");
  out.write();
}

void print_root_info(PvLines& pv, Side side, const PvLine& line, uint64_t nodes, uint8_t depth, int32_t score) {
  TextLine out;
  if (score == pv.last_score) {
    out.text("\n");
    if (depth == pv.last_depth) {
      out.write();
      return;
    }
  }
  pv.last_score = score;
  pv.last_depth = depth;
  out.text("info ").text(" depth ").number(depth).text(" seldepth ").number(line.length);
  append_score(out, side, score, line.length);
  out.text(" nodes ").number(int32_t(uint32_t(nodes)));
  const int64_t kept = line.score_move, value = score;
  if (kept == value || kept == -value) {
    out.text(" pv ");
    append_line(out, line);
  } else {
    out.text("\n").text("ERROR LINE ").text("\n").text(" value = ").number(score).text("\n");
    out.text(" PV_best_point.score_move = ").number(line.score_move).text("\n");
    out.text("**********************").text("\n").text("  ").text("\n");
  }
  out.text("\n");
  out.write();
}

void print_iteration_info(Side side, const PvLine& line, uint64_t nps, uint8_t depth, int32_t score,
                          uint64_t node_difference) {
  TextLine out;
  out.text("info ").text(" nps ").unsigned_number(nps).text(" depth ").number(depth);
  out.text(" seldepth ").number(line.length);
  append_score(out, side, score, line.length);
  out.text(" nodes ").number(int32_t(uint32_t(node_difference))).text(" pv ");
  append_line(out, line);
  out.text("\n");
  out.write();
}

}  // namespace valmo
