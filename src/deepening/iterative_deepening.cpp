// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "deepening/iterative_deepening.h"

#include <utility>

#include "board/attacks.h"
#include "board/legal_move.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/side_traits.h"
#include "board/zobrist.h"
#include "deepening/self_test.h"
#include "hash/hash.h"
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

void make_best(SearchState& st, const PvLine& line, Move move, const RootEntry* entry) {
  pv_store_line(st.pv_lines, line);
  st.best_from = uint8_t(move_from(move));
  st.best_to = uint8_t(move_to(move));
  if (entry) st.table->save_best_hash_move(entry->index, entry->key, entry->list, entry->score, BOUND_ALL, 0, entry->depth);
}

// One pass over the root moves of side S. The first entry gets the full window, later ones a
// null window at the best score and a full re-search when they beat it. Only a move whose
// search returned before the stop flag was raised takes part: once a search is cut short, its
// result and those of the moves after it (whose searches return at once) decide nothing.
template <Side S>
RootOutcome root_loop(SearchState& st, Bitboard& b, const RootIteration& it, PvLine& pv_best_point,
                      const SearchHost& host, const RootPass& pass) {
  using T = SideTraits<S>;
  MoveList& list = it.list;
  const uint8_t d = it.depth;
  const uint64_t root_key = it.root_key;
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
    st.root_nodes += 1u - (st.stop_search & st.node_limited);
    any_legal = true;
    host.currmove(host.context, {m, currmovenumber, d, st.stop_search != 0});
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
      pv_changed = true;
      copy_line(pv_best_point, st.pv_lines.best_line);
      if (s != st.pv_lines.best_line.score_move) report_value_mismatch(host.notice, S == WHITE);
    }
    ++currmovenumber;
    if (pass.report_moves)
      host.root_move(host.context, {S, &pv_best_point, d, best, improved, st.root_nodes, searched_nodes(st)});
  }

  compare_boards(host.notice, it.board_copy, b);
  if (!pass.first) return {best, searched > 0};  // the lines of later passes are the driver's
  if (!any_legal) {
    best = king_attacked<S>(b) ? T::mated : 0;
    pv_close_line(st.pv_lines, best, 0);
    return {best, true};
  }
  // A cut-short iteration keeps the line of its best searched move; with none searched, the
  // line kept from the iteration before (empty before the first). A searched move always
  // improves on the starting bound, so a searched pass has a best move.
  if (pv_changed) {
    const RootEntry entry{list, best_index, root_key, best, d};
    make_best(st, pv_best_point, list.moves[best_index], &entry);
  } else if (searched == 0) {
    pv_store_line(st.pv_lines, pv_best_point);
  }
  return {best, searched > 0};
}

RootOutcome root_loop_white(SearchState& st, Bitboard& b, const RootIteration& it, PvLine& pv_best_point,
                            const SearchHost& host, const RootPass& pass) {
  return root_loop<WHITE>(st, b, it, pv_best_point, host, pass);
}
RootOutcome root_loop_black(SearchState& st, Bitboard& b, const RootIteration& it, PvLine& pv_best_point,
                            const SearchHost& host, const RootPass& pass) {
  return root_loop<BLACK>(st, b, it, pv_best_point, host, pass);
}

namespace {

// The table's move for the root goes first.
void root_hash_move_first(Hash& table, MoveList& list, uint64_t root_key) {
  uint8_t status = 0;
  table.look_hash_move(list, root_key, 0, status);
}

// A score (white's view) as the side to move sees it.
int32_t side_view(Side side, int32_t score) { return side == WHITE ? score : -score; }

// Only the listed moves stay in the root list, in the list's order.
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

// The poll's rules for this search: a pondering search has no deadline until the ponderhit
// starts the plan's.
InterruptGuards guards_for(const SearchRequest& r) {
  InterruptGuards g{};
  g.stop_at_end_of_input = r.until_input;
  g.origin_micros = r.time.origin_micros;
  g.deadline_micros = r.pondering ? 0 : r.time.deadline_micros;
  g.node_limit = r.nodes;
  g.pondering = r.pondering;
  g.ponderhit_time_limit = r.time.in_search_limit;
  g.ponderhit_deadline_micros = r.time.deadline_micros;
  return g;
}

// One search of the driver: the root list and what its iterations share.
struct Deepening {
  SearchState& st;
  Bitboard& b;
  const SearchRequest& request;
  const SearchHost& host;
  SearchResult& result;
  uint64_t root_key;
  Side side;
  unsigned wanted_lines;
  MoveList list;
  PvLine pv_best_point{};
  Bitboard board_copy;
  Move taken[MAX_LINES];
  // The last report of several lines, the lines of earlier depths among them.
  SearchLine report_lines[MAX_LINES];
  unsigned report_count = 0;

  RootOutcome pass(PvLine& point, const RootPass& p) {
    const RootIteration it{list, st.iteration_depth, root_key, board_copy};
    return side == WHITE ? root_loop_white(st, b, it, point, host, p) : root_loop_black(st, b, it, point, host, p);
  }

  // Line 0 of the iteration: the first pass's. An iteration that decided nothing leaves the
  // lines of the one before.
  RootOutcome first_line() {
    RootPass first;
    first.report_moves = wanted_lines == 1;
    const RootOutcome outcome = pass(pv_best_point, first);
    read_clock(st.clock);
    const bool cut_short = st.stop_search != 0;
    if (cut_short) keep_playable_beginning(st.pv_lines.best_line, b);
    if (outcome.decided) result.lines[0] = {st.pv_lines.best_line, outcome.best, st.iteration_depth, cut_short};
    return outcome;
  }

  // Every further line: the best of the root moves the lines before it did not take. Gives the
  // number of lines the iteration found.
  unsigned further_lines() {
    unsigned count = 1;
    taken[0] = result.lines[0].line.moves[0];
    while (count < wanted_lines && result.lines[count - 1].line.length > 0 && !st.stop_search) {
      PvLine point{};
      RootPass later;
      later.excluded = taken;
      later.excluded_count = count;
      later.first = false;
      later.report_moves = false;
      const RootOutcome o = pass(point, later);
      if (!o.decided) break;  // no move left, or cut short before one was searched
      SearchLine& line = result.lines[count];
      line.cut_short = st.stop_search != 0;
      if (line.cut_short) keep_playable_beginning(point, b);
      line.line = point;
      line.score = o.best;
      line.depth = st.iteration_depth;
      taken[count++] = point.moves[0];
    }
    return count;
  }

  // Each pass is searched on its own, so a later line can score above an earlier one: the lines
  // go best first by their scores, and the best of them becomes the search's best.
  void best_lines_first(unsigned count) {
    for (unsigned k = 1; k < count; ++k)
      for (unsigned j = k; j > 0 && side_view(side, result.lines[j].score) > side_view(side, result.lines[j - 1].score); --j)
        std::swap(result.lines[j], result.lines[j - 1]);
    const SearchLine& best = result.lines[0];
    // The next iteration starts from the line reported best: should it be cut short before a
    // root move's search returns, that line stays the one bestmove names.
    copy_line(pv_best_point, best.line);
    for (unsigned i = 0; i < list.move_count; ++i)
      if (list.moves[i] == best.line.moves[0]) {
        const RootEntry entry{list, uint8_t(i), root_key, best.score, best.depth};
        make_best(st, best.line, best.line.moves[0], &entry);
        return;
      }
    make_best(st, best.line, best.line.moves[0], nullptr);
  }

  // The report of an iteration that keeps several lines, made over the report before it: the
  // iteration's own lines, and when a stop cut it short before it found them all, the lines of
  // the report before for the root moves it did not take, each with the depth and score it had:
  // up to the lines wanted, best first by their scores. The first stays the line this depth
  // found best, the one the bestmove names.
  void merge_report(unsigned count) {
    SearchLine merged[MAX_LINES];
    unsigned n = 0;
    for (; n < count; ++n) merged[n] = result.lines[n];
    for (unsigned i = 0; i < report_count && n < wanted_lines; ++i) {
      const PvLine& earlier = report_lines[i].line;
      bool taken = earlier.length == 0;
      for (unsigned k = 0; k < count && !taken; ++k) taken = result.lines[k].line.moves[0] == earlier.moves[0];
      if (taken) continue;
      merged[n] = report_lines[i];
      for (unsigned j = n; j > 1 && side_view(side, merged[j].score) > side_view(side, merged[j - 1].score); --j)
        std::swap(merged[j], merged[j - 1]);
      ++n;
    }
    for (unsigned k = 0; k < n; ++k) report_lines[k] = merged[k];
    report_count = n;
  }

  void report(unsigned count, uint64_t nps, uint64_t node_difference) {
    if (wanted_lines == 1) {
      const SearchLine& l = result.lines[0];
      host.iteration(host.context, {side, &st.pv_lines.best_line, l.depth, l.score, nps, node_difference,
                                    searched_nodes(st), l.cut_short, 0});
      return;
    }
    merge_report(count);
    for (unsigned k = 0; k < report_count; ++k) {
      const SearchLine& l = report_lines[k];
      host.iteration(host.context, {side, &l.line, l.depth, l.score, nps, node_difference, searched_nodes(st),
                                    l.cut_short, k});
    }
  }

  // Whether no further iteration starts after iteration d, which took `elapsed` seconds of
  // processor time. A pondering search has no time budget until the ponderhit.
  bool ends_after(unsigned d, double elapsed, int32_t best) const {
    const double spent = request.time.on_wall ? double(wall_since_origin(st)) / 1000000.0 : elapsed;
    if (!st.guards.pondering && request.time.time_is_up(d, spent)) return true;
    if (!st.stop_search && deadline_passed(st)) return true;  // no iteration starts that the deadline would cut short
    if (st.guards.node_limit > 0 && st.completed_nodes >= st.guards.node_limit) return true;
    return is_mate_found(side, best);
  }

  void run(int32_t material_balance) {
    uint64_t previous_nodes = 0, total = 0;
    for (unsigned d = 1; d <= request.depth; ++d) {
      if (d > MAX_ITERATION || st.stop_search) break;
      previous_nodes = total;
      start_iteration(st, uint8_t(d));
      sort_captures(list);
      root_hash_move_first(*st.table, list, root_key);
      board_copy = b;
      const RootOutcome outcome = first_line();
      unsigned count = 1;
      if (outcome.decided && wanted_lines > 1) {
        count = further_lines();
        best_lines_first(count);
        read_clock(st.clock);
      }
      total = st.root_nodes + st.nodes;
      const double elapsed = elapsed_seconds(st.clock);
      check_material(host.notice, b, material_balance);
      check_root_key(host.notice, b, root_key);
      // Cut short before any root move's search returned: nothing was searched to report.
      if (!outcome.decided) break;
      report(count, uint64_t(double(total) / elapsed), total - previous_nodes);
      result.line_count = count;
      st.completed_nodes += total;
      if (ends_after(d, elapsed, result.lines[0].score)) break;
    }
  }
};

}  // namespace

void iterative_deepening(Engine& engine, const SearchRequest& request, const SearchHost& host, SearchResult& result) {
  open_trace_file(engine.trace);
  SearchState& st = engine.search;
  Bitboard& b = engine.board;
  compute_material(b);
  const int32_t material_balance = int32_t(b.value_white_material) - int32_t(b.value_black_material);
  compute_hash_key(b);
  Deepening run{st, b, request, host, result, b.hash_key, b.colour_move ? WHITE : BLACK, 1, {}, {}, {}, {}, {}, 0};
  run.wanted_lines = request.lines < 1 ? 1 : request.lines > MAX_LINES ? MAX_LINES : request.lines;
  start_search(st, run.root_key, request.pondering ? -1.0 : request.time.in_search_limit, guards_for(request));
  st.input = {host.context, host.poll};
  generate_all(run.list, b);
  if (request.root_move_count > 0) keep_only(run.list, request.root_moves, request.root_move_count);
  result.side_to_move = run.side;
  result.line_count = 0;
  run.run(material_balance);
  result.stopped_by_input = st.stop_line_read;
  result.pondering = st.guards.pondering;
  result.origin_micros = st.guards.origin_micros;
  check_root_key(host.notice, b, run.root_key);
  // The order the first iteration would take, for a search that ran none (depth 0).
  sort_captures(run.list);
  if (st.table->p_hash_moves) root_hash_move_first(*st.table, run.list, run.root_key);
  result.search_order = run.list;
  close_trace_file(engine.trace);
}

}  // namespace valmo
