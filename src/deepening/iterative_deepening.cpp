// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "deepening/iterative_deepening.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "board/attacks.h"
#include "board/legal_move.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/side_traits.h"
#include "board/zobrist.h"
#include "deepening/reports.h"
#include "deepening/self_test.h"
#include "hash/hash.h"
#include "io/clock.h"
#include "io/output.h"
#include "io/program_end.h"
#include "search/interrupt.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/search.h"

namespace valmo {

namespace {

bool contains(const Move* moves, unsigned count, Move m) {
  for (unsigned i = 0; i < count; ++i)
    if (moves[i] == m) return true;
  return false;
}

}  // namespace

// One pass over the root moves of side S. The first entry gets the full window, later ones a
// null window at the best score and a full re-search when they beat it. Only a move whose
// search returned before the stop flag was raised takes part: once a search is cut short, its
// result and those of the moves after it (whose searches return at once) decide nothing.
template <Side S>
RootOutcome root_loop(SearchState& st, Bitboard& b, MoveList& list, uint8_t d, uint64_t root_key,
                      const Bitboard& board_copy, PvLine& pv_best_point, const Reporter& reporter,
                      const RootPass& pass) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  int32_t best = T::worst;
  uint8_t best_index = 0, currmovenumber = 1;
  bool any_legal = false, pv_changed = false;
  unsigned searched = 0;
  MoveUndo undo;

  for (unsigned idx = 0; idx < list.move_count; ++idx) {
    const Move m = list.moves[idx];
    if (pass.excluded_count > 0 && contains(pass.excluded, pass.excluded_count, m)) continue;
    make_move<S>(b, m, undo);
    if (king_attacked<S>(b)) {
      unmake_move<S>(b, m, undo);
      list.scores[idx] = S == WHITE ? -MATE_SCORE : MATE_SCORE;
      continue;
    }
    ++st.root_nodes;
    any_legal = true;
    reporter.currmove(st, m, currmovenumber, d);
    st.pv_lines.current_line.moves[0] = m;
    update_hash_key(S, m, undo, b);
    st.key_history.path_key[1] = b.hash_key;
    uint8_t child_depth = d, in_check = 0;
    king_check_extend<O>(b, d, child_depth, in_check);
    const uint8_t kind = uint8_t(move_kind(m));
    auto child = [&](int32_t alpha, int32_t beta, bool pv) {
      const Node node{child_depth, 1, kind, pv, in_check != 0, false};
      return S == WHITE ? search_black(st, b, alpha, beta, node) : search_white(st, b, alpha, beta, node);
    };
    int32_t s;
    if (idx == 0) {
      s = S == WHITE ? child(best, INFINITE_SCORE, 1) : child(-INFINITE_SCORE, best, 1);
    } else {
      s = S == WHITE ? child(best, best + 1, 0) : child(best - 1, best, 0);
      if (T::improves(s, best)) s = S == WHITE ? child(best, INFINITE_SCORE, 1) : child(-INFINITE_SCORE, best, 1);
    }
    unmake_move<S>(b, m, undo);
    b.hash_key = root_key;
    list.scores[idx] = s;
    if (st.stop_search) continue;  // cut short, or searched after the stop: decides nothing
    ++searched;

    const bool improved = T::improves(s, best);
    if (improved) {
      best = s;
      best_index = uint8_t(idx);
      if (pass.first) {
        st.best_from = uint8_t(move_from(m));
        st.best_to = uint8_t(move_to(m));
      }
      pv_changed = true;
      copy_line(pv_best_point, st.pv_lines.best_line);
      if (s != st.pv_lines.best_line.score_move) report_value_mismatch(reporter.notice, S == WHITE);
    }
    ++currmovenumber;
    if (pass.report_moves) {
      WinDrawLoss wdl{};
      if (reporter.wdl && improved) wdl = reporter.wdl(b, S == WHITE ? best : -best);
      reporter.root_move(st, S, pv_best_point, d, best, improved, reporter.wdl && improved ? &wdl : nullptr);
    }
  }

  compare_boards(reporter.notice, board_copy, b);
  if (!pass.first) return {best, searched > 0};  // the lines of later passes are the driver's
  if (!any_legal) {
    best = king_attacked<S>(b) ? T::mated : 0;
    pv_close_line(st.pv_lines, best, 0);
    return {best, true};
  }
  // A cut-short iteration keeps the line of its best searched move; with none searched, the
  // line kept from the iteration before (empty before the first).
  if (pv_changed || searched == 0) pv_store_line(st.pv_lines, pv_best_point);
  if (searched > 0) hash_table.save_best_hash_move(best_index, root_key, list, best, BOUND_ALL, 0, d);
  return {best, searched > 0};
}

RootOutcome root_loop_white(SearchState& st, Bitboard& b, MoveList& list, uint8_t d, uint64_t root_key,
                            const Bitboard& board_copy, PvLine& pv_best_point, const Reporter& reporter,
                            const RootPass& pass) {
  return root_loop<WHITE>(st, b, list, d, root_key, board_copy, pv_best_point, reporter, pass);
}
RootOutcome root_loop_black(SearchState& st, Bitboard& b, MoveList& list, uint8_t d, uint64_t root_key,
                            const Bitboard& board_copy, PvLine& pv_best_point, const Reporter& reporter,
                            const RootPass& pass) {
  return root_loop<BLACK>(st, b, list, d, root_key, board_copy, pv_best_point, reporter, pass);
}

namespace {

constexpr uint8_t MAX_ITERATION = 50;

// The table's move for the root goes first.
void root_hash_move_first(MoveList& list, uint64_t root_key) {
  uint8_t status = 0;
  hash_table.look_hash_move(list, root_key, 0, status);
}

// A score (white's view) as the side to move sees it.
int32_t side_view(Side side, int32_t score) { return side == WHITE ? score : -score; }

// `go searchmoves`: only the listed moves stay in the root list, in their order.
void keep_only(MoveList& list, const Move* keep, unsigned count) {
  unsigned n = 0, captures = 0;
  for (unsigned i = 0; i < list.move_count; ++i) {
    if (!contains(keep, count, list.moves[i])) continue;
    if (i < list.capture_count) ++captures;
    list.moves[n] = list.moves[i];
    list.scores[n++] = list.scores[i];
  }
  list.move_count = uint8_t(n);
  list.capture_count = uint8_t(captures);
}

// After a stop the nodes on the stack hand up lines that other branches wrote, so the line of
// a cut-short iteration can run on into moves that cannot be played there. Only its playable
// beginning is kept and reported. The board is a copy to play the line on.
void keep_playable_beginning(PvLine& line, Bitboard b) {
  for (unsigned i = 0; i < line.length; ++i) {
    MoveList list;
    generate_all(list, b);
    unsigned k = 0;
    while (k < list.move_count && list.moves[k] != line.moves[i]) ++k;
    MoveUndo undo;
    if (k == list.move_count || !play_if_legal(b, list, uint8_t(k), undo)) {
      line.length = uint8_t(i);
      return;
    }
  }
}

// Whether `move` is in the list and legal for the side to move; the board is played on.
bool play_listed(Bitboard& b, Move move, MoveUndo& undo) {
  MoveList list;
  generate_all(list, b);
  for (unsigned i = 0; i < list.move_count; ++i)
    if (list.moves[i] == move) return play_if_legal(b, list, uint8_t(i), undo);
  return false;
}

// A line as a report gave it: its own depth and score (white's view), and whether the score was
// a bound.
struct ReportedLine {
  PvLine line;
  int32_t score;
  uint8_t depth;
  bool lower_bound;
};

// The report of an iteration that keeps several lines, made over the report before it: the
// iteration's own lines, and when a stop cut it short before it found them all, the lines of the
// report before for the root moves it did not take, each with the depth and score it had: up to
// `wanted` lines, best first by their scores. The first stays the line this depth found best,
// the one the bestmove names.
unsigned merge_report(ReportedLine* report, unsigned report_count, const PvLine* lines, const int32_t* scores,
                      const bool* cut_short, unsigned count, uint8_t depth, unsigned wanted, Side side) {
  ReportedLine merged[MAX_LINES];
  unsigned n = 0;
  for (; n < count; ++n) merged[n] = {lines[n], scores[n], depth, cut_short[n]};
  for (unsigned i = 0; i < report_count && n < wanted; ++i) {
    const PvLine& earlier = report[i].line;
    bool taken = earlier.length == 0;
    for (unsigned k = 0; k < count && !taken; ++k) taken = lines[k].moves[0] == earlier.moves[0];
    if (taken) continue;
    merged[n] = report[i];
    for (unsigned j = n; j > 1 && side_view(side, merged[j].score) > side_view(side, merged[j - 1].score); --j)
      std::swap(merged[j], merged[j - 1]);
    ++n;
  }
  for (unsigned k = 0; k < n; ++k) report[k] = merged[k];
  return n;
}

int clock_divisor(uint16_t game_key_last) {
  const int divisor = 80 - game_key_last / 2;
  return divisor < 20 ? 20 : divisor;
}

// Wall microseconds of a deadline; one at or below zero falls due at once, after the first
// iteration.
int64_t deadline_micros(double seconds) {
  const double micros = seconds * 1000000.0;
  return micros >= 1.0 ? int64_t(micros) : 1;
}

}  // namespace

Allotment allot(const GoLimits& g, uint8_t colour_move, uint16_t game_key_last) {
  if (g.depth_given()) return {uint8_t(g.depth), -1.0, false};
  if (g.infinite) return {MAX_ITERATION, -1.0, false};
  // A node limit alone puts no limit on the time.
  if (g.nodes_given() && !g.movetime_given() && g.wtime == -1.0 && g.btime == -1.0) return {MAX_ITERATION, -1.0, false};
  double budget;
  if (g.movetime_given()) {
    budget = g.movetime;
  } else {
    const int divisor = clock_divisor(game_key_last);
    budget = colour_move ? g.winc + g.wtime / divisor : g.binc + g.btime / divisor;
  }
  if (budget != -1.0) budget /= 3.0;
  return {MAX_ITERATION, budget, true};
}

TimePlan plan_time(const GoLimits& g, uint8_t colour_move, uint16_t game_key_last) {
  const double own_clock = colour_move ? g.wtime : g.btime;
  if (!g.wall_time) {
    // valmo plans in processor time; only its half-clock cap runs on the wall.
    const Allotment a = allot(g, colour_move, game_key_last);
    const int64_t half_clock = g.on_the_clocks() && own_clock > 0 ? int64_t(own_clock * 500000.0) : 0;
    return {a, a.time_budget * 20.0, half_clock};
  }
  // Every limit of the line holds and the first one reached ends the search: a depth (or a
  // mate) is the last iteration, and the move time and the clocks plan the time beside it.
  const uint8_t depth_limit = g.depth_given() ? uint8_t(g.depth) : MAX_ITERATION;
  const bool clocks = g.wtime_given || g.btime_given;
  if (!g.movetime_given() && !clocks) return {{depth_limit, -1.0, false}, -1.0, 0};
  // What is left on the mover's clock once the front end's delay is taken off (a clock that is
  // not on the line counts as empty).
  double own = (colour_move ? g.wtime_given : g.btime_given) ? own_clock - g.move_overhead : 0.0;
  if (own < 0.0) own = 0.0;
  const int64_t half_clock = deadline_micros(own / 2.0);
  if (g.movetime_given()) {
    // The move time is a limit: the search ends when it is used up.
    const int64_t deadline = deadline_micros(g.movetime - g.move_overhead);
    return {{depth_limit, -1.0, false}, -1.0, clocks && half_clock < deadline ? half_clock : deadline};
  }
  const double budget = ((colour_move ? g.winc : g.binc) + own / clock_divisor(game_key_last)) / 3.0;
  const int64_t in_search = deadline_micros(budget * 20.0);
  return {{depth_limit, budget, true}, -1.0, in_search < half_clock ? in_search : half_clock};
}

int64_t pacing_hold_micros(const GoLimits& g, const Allotment& allotment, uint8_t colour_move) {
  if (!g.choice.on || !g.choice.pace || !g.wall_time || !allotment.timed) return 0;
  const double own_clock = colour_move ? g.wtime : g.btime;
  const double cap = own_clock / 2.0 - g.move_overhead;
  const double hold = allotment.time_budget < cap ? allotment.time_budget : cap;
  return hold > 0.0 ? int64_t(hold * 1000000.0) : 0;
}

Move ponder_reply(const Bitboard& board, Move played, const PvLine& line) {
  Bitboard b = board;
  MoveUndo undo;
  if (!play_listed(b, played, undo)) return 0;
  Move reply = 0;
  if (line.length >= 2 && line.moves[0] == played) {
    reply = line.moves[1];
  } else {
    compute_hash_key(b);
    if (!hash_table.p_hash_moves || !hash_table.stored_move(b.hash_key, reply)) return 0;
  }
  return play_listed(b, reply, undo) ? reply : 0;
}

unsigned choose_line(const int32_t* scores, unsigned count, const GoLimits::Choice& c) {
  if (!c.on || count < 2) return 0;
  double weights[MAX_LINES], sum = 0.0;
  for (unsigned i = 0; i < count; ++i) {
    const int32_t loss = scores[0] - scores[i];
    weights[i] = loss <= c.max_loss ? std::exp(-double(loss) / double(c.temperature > 0 ? c.temperature : 1)) : 0.0;
    sum += weights[i];
  }
  // The draw's top 53 bits as a fraction of the weights' sum.
  double point = double(c.random >> 11) * (1.0 / 9007199254740992.0) * sum;
  for (unsigned i = 0; i < count; ++i) {
    if (point < weights[i]) return i;
    point -= weights[i];
  }
  return 0;
}

void iterative_deepening(SearchState& st, Bitboard& b, const GoLimits& limits, const Reporter& reporter) {
  open_trace_file();
  const TimePlan plan = plan_time(limits, b.colour_move, st.key_history.game_key_last);
  const Allotment& allotment = plan.allotment;
  // A pondering search keeps the depth and has no time limit until "ponderhit" starts the
  // plan above.
  const Allotment pondering{allotment.depth_limit, -1.0, false};

  compute_material(b);
  const int32_t material_balance = int32_t(b.value_white_material) - int32_t(b.value_black_material);
  compute_hash_key(b);
  const uint64_t root_key = b.hash_key;
  // A search that waits for "stop" ends with its input, whatever other limits its line carries
  // (valmo's infinite search only when no depth is given); a search with a deadline keeps to it
  // on the wall.
  InterruptGuards guards = st.guards;
  guards.stop_at_end_of_input = limits.until_stop || limits.ponder || (!limits.depth_given() && limits.infinite);
  guards.origin_micros = guards.go_wall_micros;
  guards.deadline_micros = limits.ponder ? 0 : plan.deadline_micros;
  guards.node_limit = limits.nodes_given() ? (limits.nodes > 0 ? uint64_t(limits.nodes) : 1) : 0;
  guards.pondering = limits.ponder;
  guards.ponderhit_time_limit = plan.in_search_limit;
  guards.ponderhit_deadline_micros = plan.deadline_micros;
  start_search(st, root_key, limits.ponder ? -1.0 : plan.in_search_limit, guards);

  MoveList list;
  generate_all(list, b);
  if (limits.root_move_count > 0) keep_only(list, limits.root_moves, limits.root_move_count);
  const Side side = b.colour_move ? WHITE : BLACK;

  // The legal root moves, so that "bestmove" never names anything else.
  Move legal[256];
  const unsigned legal_count = legal_moves(b, list, legal);

  // The lines of an iteration that keeps several: the best first, each with its score and
  // whether a stop cut its pass short.
  const unsigned wanted_lines = limits.lines < 1 ? 1 : limits.lines > MAX_LINES ? MAX_LINES : limits.lines;
  PvLine lines[MAX_LINES];
  int32_t line_scores[MAX_LINES];
  bool line_cut_short[MAX_LINES];
  Move taken[MAX_LINES];

  // Lines of the last iteration reported, when it had several: they stay in `lines`, for the
  // weakened search to choose from.
  unsigned reported_lines = 0;
  // The last report of several lines, the lines of earlier depths among them.
  ReportedLine report[MAX_LINES];
  unsigned report_count = 0;

  uint64_t previous_nodes = 0, total = 0;
  bool mate = false;
  PvLine pv_best_point{};
  Bitboard board_copy;
  auto pass = [&](PvLine& point, const RootPass& p) {
    return side == WHITE ? root_loop_white(st, b, list, st.iteration_depth, root_key, board_copy, point, reporter, p)
                         : root_loop_black(st, b, list, st.iteration_depth, root_key, board_copy, point, reporter, p);
  };
  for (unsigned d = 1; d <= allotment.depth_limit; ++d) {
    if (mate || d > MAX_ITERATION || st.stop_search) break;
    previous_nodes = total;
    start_iteration(st, uint8_t(d));
    sort_captures(list);
    root_hash_move_first(list, root_key);
    board_copy = b;
    RootPass first;
    first.report_moves = wanted_lines == 1;
    const RootOutcome outcome = pass(pv_best_point, first);
    int32_t best = outcome.best;

    read_clock(st.clock);
    line_cut_short[0] = st.stop_search != 0;
    if (line_cut_short[0]) keep_playable_beginning(st.pv_lines.best_line, b);
    // Every further line: the best of the root moves the lines before it did not take.
    unsigned line_count = 1;
    if (outcome.decided && wanted_lines > 1) {
      lines[0] = st.pv_lines.best_line;
      line_scores[0] = best;
      taken[0] = lines[0].moves[0];
      while (line_count < wanted_lines && lines[line_count - 1].length > 0 && !st.stop_search) {
        PvLine point{};
        RootPass later;
        later.excluded = taken;
        later.excluded_count = line_count;
        later.first = false;
        later.report_moves = false;
        const RootOutcome o = pass(point, later);
        if (!o.decided) break;  // no move left, or cut short before one was searched
        line_cut_short[line_count] = st.stop_search != 0;
        if (line_cut_short[line_count]) keep_playable_beginning(point, b);
        lines[line_count] = point;
        line_scores[line_count] = o.best;
        taken[line_count] = point.moves[0];
        ++line_count;
      }
      // Each pass is searched on its own, so a later line can score above an earlier one: the
      // lines go out best first by their scores, and the best of them names the move.
      for (unsigned k = 1; k < line_count; ++k) {
        for (unsigned j = k; j > 0 && side_view(side, line_scores[j]) > side_view(side, line_scores[j - 1]); --j) {
          std::swap(lines[j], lines[j - 1]);
          std::swap(line_scores[j], line_scores[j - 1]);
          std::swap(line_cut_short[j], line_cut_short[j - 1]);
        }
      }
      st.pv_lines.best_line = lines[0];
      // The next iteration starts from the line reported best: should it be cut short before
      // a root move's search returns, that line stays the one bestmove names.
      copy_line(pv_best_point, lines[0]);
      best = line_scores[0];
      st.best_from = uint8_t(move_from(lines[0].moves[0]));
      st.best_to = uint8_t(move_to(lines[0].moves[0]));
      // The table keeps the best line's move for the root, for the next iteration to start with.
      for (unsigned i = 0; i < list.move_count; ++i)
        if (list.moves[i] == lines[0].moves[0]) {
          hash_table.save_best_hash_move(uint8_t(i), root_key, list, best, BOUND_ALL, 0, uint8_t(d));
          break;
        }
      read_clock(st.clock);
    }
    total = st.root_nodes + st.nodes;
    const double elapsed = elapsed_seconds(st.clock);
    check_material(reporter.notice, b, material_balance);
    check_root_key(reporter.notice, b, root_key);
    // Cut short before any root move's search returned: nothing was searched to report.
    if (!outcome.decided) break;
    const uint64_t nps = uint64_t(double(total) / elapsed);
    // Each line goes out with its estimate when the lines carry one.
    auto report_line = [&](IterationReport r) {
      if (reporter.wdl) {
        r.shows_wdl = true;
        r.wdl = reporter.wdl(b, side_view(side, r.score));
      }
      reporter.iteration(st, r);
    };
    if (wanted_lines > 1) {
      reported_lines = line_count;
      report_count = merge_report(report, report_count, lines, line_scores, line_cut_short, line_count, uint8_t(d),
                                  wanted_lines, side);
      const unsigned shown = limits.shown_lines > 0 && limits.shown_lines < wanted_lines ? limits.shown_lines : wanted_lines;
      for (unsigned k = 0; k < report_count && k < shown; ++k) {
        const ReportedLine& l = report[k];
        report_line({side, &l.line, l.depth, l.score, nps, total - previous_nodes, l.lower_bound, shown > 1 ? k + 1 : 0});
      }
    } else {
      report_line({side, &st.pv_lines.best_line, uint8_t(d), best, nps, total - previous_nodes, line_cut_short[0], 0});
    }
    st.completed_nodes += total;
    mate = is_mate_report(side, best);
    const Allotment& in_force = st.guards.pondering ? pondering : allotment;
    const double spent = limits.wall_time ? double(wall_since_origin(st)) / 1000000.0 : elapsed;
    if (in_force.timed && spent > in_force.time_budget && d >= 4) break;
    if (!st.stop_search && deadline_passed(st)) break;  // no iteration starts that the deadline would cut short
    if (st.guards.node_limit > 0 && st.completed_nodes >= st.guards.node_limit) break;
  }
  // The protocol's infinite search, and a pondering one, name their move only when told to.
  // A limit of its line (nodes, depth, a mate, a time) ends the search but does not let it name
  // its move: only a stop from the input, the ponderhit that makes a pondering search its own,
  // or the end of the input does.
  if (!st.stop_line_read && (limits.until_stop || st.guards.pondering)) wait_for_stop(st, limits.until_stop);

  if (!st.guards.pondering) {
    const int64_t hold = pacing_hold_micros(limits, allotment, b.colour_move);
    if (hold > 0) hold_until(st, hold);
  }
  if (limits.choice.on && reported_lines > 1) {
    int32_t scores[MAX_LINES];
    for (unsigned k = 0; k < reported_lines; ++k) scores[k] = side_view(side, line_scores[k]);
    const unsigned pick = choose_line(scores, reported_lines, limits.choice);
    if (pick > 0 && lines[pick].length > 0) {
      st.pv_lines.best_line = lines[pick];
      st.best_from = uint8_t(move_from(lines[pick].moves[0]));
      st.best_to = uint8_t(move_to(lines[pick].moves[0]));
    }
  }
  check_root_key(reporter.notice, b, root_key);
  const PvLine& line = st.pv_lines.best_line;
  TextLine out;
  out.text("bestmove ");
  Move played = 0;
  if (legal_count == 0) {
    out.text("(none)");  // mate or stalemate at the root
  } else if (line.length > 0 && contains(legal, legal_count, line.moves[0])) {
    played = line.moves[0];
    append_move(out, played);
  } else {
    // No iteration ran (depth 0): the move the first iteration would search first.
    sort_captures(list);
    if (hash_table.p_hash_moves) root_hash_move_first(list, root_key);
    Move first = legal[0];
    for (unsigned i = 0; i < list.move_count; ++i)
      if (contains(legal, legal_count, list.moves[i])) {
        first = list.moves[i];
        break;
      }
    played = first;
    append_move(out, first);
  }
  if (reporter.names_ponder_move && played != 0) {
    const Move reply = ponder_reply(b, played, line);
    if (reply != 0) append_move(out.text(" ponder "), reply);
  }
  out.text("\n");
  if (reporter.bestmove_last) check_best_squares(reporter.notice, line.moves[0], st.best_from, st.best_to);
  out.write();
  if (!reporter.bestmove_last) check_best_squares(reporter.notice, line.moves[0], st.best_from, st.best_to);
  close_trace_file();
}

}  // namespace valmo
