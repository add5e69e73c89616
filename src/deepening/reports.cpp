// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "deepening/reports.h"

#include "hash/hash.h"
#include "io/clock.h"
#include "io/conversation.h"

namespace valmo {

namespace {

// Writes a search's progress as text in two forms, valmo's own and the protocol's common one,
// behind the two operation records at the end. A call through a record reaches a small adapter,
// which takes what it needs from the search state or the report and hands it to a print function;
// that one fills a local TextLine and writes it out. Scores arrive in white's view and are turned
// to the side to move only while being printed. The valmo form keeps its last score and depth
// between root-move lines, so what it prints depends on the calls before.
constexpr int32_t MATE_REPORT = 900000;  // beyond this a score is reported as a mate

// Leaves a blank after the last move too, where the standard form puts its blank before each move
// and ends clean.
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
  // A clock that stepped back would give a negative time; it is shown as 0. The rate then divides
  // by 1 instead of 0, so 500 nodes at 0 ms read as nps 500000, while 3000000 nodes in 1500 ms
  // read as 2000000.
  const uint64_t millis = p.millis > 0 ? uint64_t(p.millis) : 0;
  out.text(" nodes ").unsigned_number(p.nodes);
  out.text(" nps ").unsigned_number(p.nodes * 1000 / (millis > 0 ? millis : 1));
  if (p.hashfull >= 0) out.text(" hashfull ").number(p.hashfull);
  out.text(" time ").unsigned_number(millis);
}

}  // namespace

SearchProgress search_progress(const SearchState& state) {
  // Microseconds since the go line, cut down to whole milliseconds: 1999 becomes 1.
  return {searched_nodes(state), (wall_time_micros() - state.guards.go_wall_micros) / 1000,
          int32_t(hash_table.hashfull())};
}

// Counts moves, not plies: a line of 5 plies that mates gives (5 + 1) / 2 = 3, and a line of 4
// plies that ends in being mated gives -2. A score of exactly MATE_REPORT still prints as
// centipawns.
void append_standard_score(TextLine& out, Side side, int32_t score, uint8_t length) {
  const int32_t s = side == WHITE ? score : -score;
  // The line ends with the mating move: an odd length when the side to move mates.
  if (s > MATE_REPORT) out.text(" score mate ").number((int(length) + 1) / 2);
  else if (s < -MATE_REPORT) out.text(" score mate ").number(-(int(length) / 2));
  else out.text(" score cp ").number(s);
}

void print_root_info_standard(Side side, const PvLine& line, SearchProgress progress, uint8_t depth, int32_t score,
                              const WinDrawLoss* wdl) {
  TextLine out;
  append_standard_head(out, side, line, depth, score, progress, false, 0, wdl);
  // The line's own score may carry either sign, so both are accepted. The 64-bit copies keep the
  // negation from overflowing at the lowest 32-bit score.
  const int64_t kept = line.score_move, value = score;
  if (kept == value || kept == -value) {
    append_standard_line(out, line);
    out.text("\n");
    out.write();
    return;
  }
  // On a mismatch the head still goes out as a finished line, without its moves; the two scores
  // follow as a separate notice.
  out.text("\n");
  out.write();
  TextLine block;
  block.text("ERROR LINE\nvalue = ").number(score).text("\nPV_best_point.score_move = ").number(line.score_move);
  block.text("\n**********************\n");
  write_info_string_notice(block.data(), block.size());
}

void print_iteration_info_standard(Side side, const PvLine& line, uint8_t depth, int32_t score,
                                   SearchProgress progress, bool lower_bound, unsigned multipv,
                                   const WinDrawLoss* wdl) {
  TextLine out;
  append_standard_head(out, side, line, depth, score, progress, lower_bound, multipv, wdl);
  append_standard_line(out, line);
  out.text("\n");
  out.write();
}

bool is_mate_report(Side side, int32_t score) {
  const int32_t s = side == WHITE ? score : -score;
  return s > MATE_REPORT || s < -MATE_REPORT;
}

// The plies go out unhalved: a mating line of 5 plies reads "mate 5" here and "mate 3" in the
// standard form.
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
  // A repeated score puts an empty line in front of the info line. If the depth repeats as well,
  // the empty line is all that is written, and the kept pair stays as it is.
  if (score == pv.last_score) {
    out.text("\n");
    if (depth == pv.last_depth) {
      out.write();
      return;
    }
  }
  // Stored before the score check below, so a line that ends in the error text also counts as the
  // last one printed.
  pv.last_score = score;
  pv.last_depth = depth;
  out.text("info ").text(" depth ").number(depth).text(" seldepth ").number(line.length);
  append_score(out, side, score, line.length);
  // Keeps the low 32 bits and reads them as signed: 3000000000 prints as -1294967296.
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
  // The difference is unsigned and wraps when this iteration took fewer nodes than the one before;
  // the casts bring the sign back. 400 less 1000 prints as -600.
  out.text(" nodes ").number(int32_t(uint32_t(node_difference))).text(" pv ");
  append_line(out, line);
  out.text("\n");
  out.write();
}

namespace {

void valmo_currmove(const SearchState&, Move move, uint8_t currmovenumber, uint8_t depth) {
  print_currmove(move, currmovenumber, depth);
}

// Passes on each call whether or not the move improved; repeats are thinned out in
// print_root_info, through the kept score and depth.
void valmo_root_move(SearchState& st, Side side, const PvLine& line, uint8_t depth, int32_t score, bool,
                     const WinDrawLoss*) {
  print_root_info(st.pv_lines, side, line, st.root_nodes, depth, score);
}

void valmo_iteration(const SearchState&, const IterationReport& r) {
  print_iteration_info(r.side_to_move, *r.line, r.nps, r.depth, r.score, r.node_difference);
}

// GUIs show "info currmove" lines; tournament logs drown in them. The standard form writes them
// only for moves that are searched (none after a stop) and only after the first second.
constexpr int64_t CURRMOVE_AFTER_MICROS = 1000000;

void standard_currmove(const SearchState& st, Move move, uint8_t currmovenumber, uint8_t depth) {
  if (!st.stop_search && wall_time_micros() - st.guards.go_wall_micros >= CURRMOVE_AFTER_MICROS)
    print_currmove(move, currmovenumber, depth);
}

// A line when a root move after the first becomes best.
void standard_root_move(SearchState& st, Side side, const PvLine& line, uint8_t depth, int32_t score, bool improved,
                        const WinDrawLoss* wdl) {
  // The count already includes the move just searched, so it is 1 for the first root move, which
  // therefore prints nothing here.
  if (improved && st.root_nodes > 1) print_root_info_standard(side, line, search_progress(st), depth, score, wdl);
}

void standard_iteration(const SearchState& st, const IterationReport& r) {
  // The estimate's address points into the report, so it holds only for the length of this call.
  print_iteration_info_standard(r.side_to_move, *r.line, r.depth, r.score, search_progress(st), r.lower_bound,
                                r.multipv, r.shows_wdl ? &r.wdl : nullptr);
}

}  // namespace

// The values follow Reporter's field order. The two flags are bestmove_last, then
// names_ponder_move, and swapping them would still compile. The null at the end means no estimate.
const Reporter VALMO_REPORTER{write_plain_notice, valmo_currmove, valmo_root_move, valmo_iteration, false, false,
                             nullptr};
const Reporter STANDARD_REPORTER{write_info_string_notice, standard_currmove, standard_root_move, standard_iteration,
                                 true, true, nullptr};

}  // namespace valmo
