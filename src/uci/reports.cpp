// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/reports.h"

#include "io/clock.h"
#include "io/conversation.h"

namespace valmo {

namespace {

// Builds the info lines of a search in a TextLine and writes them out, in valmo's form and in the
// standard one. Scores come in from White's view and are turned to the side to move only when the
// score field is appended, so callers must not turn them first. The per-move printers show the
// moves only if the score kept with the line agrees with the reported one, and otherwise write an
// error block. RootInfoMemory, owned by the caller, is the only state carried between calls.
void append_line(TextLine& out, const PvLine& line) {
  for (unsigned i = 0; i < line.length; ++i) append_move(out, line.moves[i]).text(" ");
}

// " pv m1 m2 ...", nothing for an empty line.
void append_standard_line(TextLine& out, const PvLine& line) {
  if (line.length == 0) return;
  out.text(" pv");
  for (unsigned i = 0; i < line.length; ++i) append_move(out.text(" "), line.moves[i]);
}

// "info depth D seldepth S score ... nodes N nps R time T"
void append_standard_head(TextLine& out, Side side, const PvLine& line, uint8_t depth, int32_t score,
                          SearchProgress p, bool lower_bound = false, unsigned multipv = 0,
                          const WinDrawLoss* wdl = nullptr) {
  out.text("info");
  if (multipv > 0) out.text(" multipv ").number(int32_t(multipv));
  out.text(" depth ").number(depth).text(" seldepth ").number(line.length);
  append_standard_score(out, side, score, line.length);
  if (wdl) out.text(" wdl ").number(wdl->win).text(" ").number(wdl->draw).text(" ").number(wdl->loss);
  if (lower_bound) out.text(" lowerbound");
  // A negative time is shown as 0, and the rate divides by at least 1 ms, so an instant search
  // cannot divide by zero: 500 nodes in 0 ms give nps 500000.
  const uint64_t millis = p.millis > 0 ? uint64_t(p.millis) : 0;
  out.text(" nodes ").unsigned_number(p.nodes);
  out.text(" nps ").unsigned_number(p.nodes * 1000 / (millis > 0 ? millis : 1));
  if (p.hashfull >= 0) out.text(" hashfull ").number(p.hashfull);
  out.text(" time ").unsigned_number(millis);
}

}  // namespace

// Plies become moves: a line of 5 plies that mates gives (5 + 1) / 2 = 3, and one of 4 plies that
// ends in being mated gives -2. A score of exactly MATE_FOUND still prints as centipawns.
void append_standard_score(TextLine& out, Side side, int32_t score, uint8_t length) {
  const int32_t s = side == WHITE ? score : -score;
  // The line ends with the mating move: an odd length when the side to move mates.
  if (s > MATE_FOUND) out.text(" score mate ").number((int(length) + 1) / 2);
  else if (s < -MATE_FOUND) out.text(" score mate ").number(-(int(length) / 2));
  else out.text(" score cp ").number(s);
}

void print_root_info_standard(Side side, const PvLine& line, SearchProgress progress, uint8_t depth, int32_t score,
                              const WinDrawLoss* wdl) {
  TextLine out;
  append_standard_head(out, side, line, depth, score, progress, false, 0, wdl);
  // The kept score may have either side's sign, so both are accepted. Widening to 64 bits keeps
  // the negation from overflowing at INT32_MIN.
  const int64_t kept = line.score_move, value = score;
  if (kept == value || kept == -value) {
    append_standard_line(out, line);
    out.text("\n");
    out.write();
    return;
  }
  // The info line is ended without its moves and written first, so the error text goes out as a
  // notice of its own.
  out.text("\n");
  out.write();
  TextLine block;
  block.text("ERROR LINE\nvalue = ").number(score).text("\nPV_best_point.score_move = ").number(line.score_move);
  block.text("\n**********************\n");
  write_info_string_notice(block.data(), block.size());
}

// Unlike the per-move printer, this one shows the moves without comparing the kept score.
void print_iteration_info_standard(Side side, const PvLine& line, uint8_t depth, int32_t score,
                                   SearchProgress progress, bool lower_bound, unsigned multipv,
                                   const WinDrawLoss* wdl) {
  TextLine out;
  append_standard_head(out, side, line, depth, score, progress, lower_bound, multipv, wdl);
  append_standard_line(out, line);
  out.text("\n");
  out.write();
}

void append_score(TextLine& out, Side side, int32_t score, uint8_t length) {
  const int32_t s = side == WHITE ? score : -score;
  // Plies are not halved here: the mate that the standard form gives as 3 stands as 5.
  if (s > MATE_FOUND) out.text(" score mate ").number(length);
  else if (s < -MATE_FOUND) out.text(" score mate ").number(-int(length));
  else out.text(" score cp ").number(s);
}

void print_currmove(Move move, uint8_t currmovenumber, uint8_t depth) {
  TextLine out;
  append_move_squares(out.text("info currmove "), move).text(" currmovenumber ").number(currmovenumber);
  out.text(" depth ").number(depth).text("\n");
  out.write();
}

void print_root_info(RootInfoMemory& shown, Side side, const PvLine& line, uint64_t nodes, uint8_t depth,
                     int32_t score) {
  TextLine out;
  // The same score and depth as last time leave just an empty line. The same score at a new depth
  // keeps that newline in front, so the full info line follows an empty one.
  if (score == shown.last_score) {
    out.text("\n");
    if (depth == shown.last_depth) {
      out.write();
      return;
    }
  }
  shown.last_score = score;
  shown.last_depth = depth;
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
  // After an error block, which already ends its last line, this adds one more empty line.
  out.text("\n");
  out.write();
}

void print_iteration_info(Side side, const PvLine& line, uint64_t nps, uint8_t depth, int32_t score,
                          uint64_t node_difference) {
  TextLine out;
  out.text("info ").text(" nps ").unsigned_number(nps).text(" depth ").number(depth);
  out.text(" seldepth ").number(line.length);
  append_score(out, side, score, line.length);
  // Only the low 32 bits of the count are printed, read as a signed number.
  out.text(" nodes ").number(int32_t(uint32_t(node_difference))).text(" pv ");
  append_line(out, line);
  out.text("\n");
  out.write();
}

}  // namespace valmo
