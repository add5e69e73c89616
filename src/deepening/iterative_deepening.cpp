// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "deepening/iterative_deepening.h"

#include <cstring>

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
#include "io/conversation.h"
#include "io/output.h"
#include "io/program_end.h"
#include "search/interrupt.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search/search.h"

namespace valmo {

// One iteration over the root moves of side S. The first entry gets the full window, later
// ones a null window at the best score and a full re-search when they beat it.
template <Side S>
int32_t root_loop(Bitboard& b, MoveList& list, uint8_t d, uint64_t root_key, const Bitboard& board_copy,
                  PvLine& pv_best_point) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  // The driver's own records: the one instance, which the nodes below reach through their
  // state argument. (Named here rather than passed in, so that the compiler sees every node
  // work on the same record and addresses it directly.)
  SearchState& st = search_state;
  int32_t best = T::worst;
  uint8_t best_index = 0, currmovenumber = 1;
  bool any_legal = false, pv_changed = false;
  MoveUndo undo;

  for (unsigned idx = 0; idx < list.move_count; ++idx) {
    const Move m = list.moves[idx];
    make_move<S>(b, m, undo);
    if (king_attacked<S>(b)) {
      unmake_move<S>(b, m, undo);
      list.scores[idx] = S == WHITE ? -MATE_SCORE : MATE_SCORE;
      continue;
    }
    ++st.root_nodes;
    any_legal = true;
    print_currmove(m, currmovenumber, d);
    st.pv_lines.current_line.moves[0] = m;
    update_hash_key(S, m, undo, b);
    st.key_history.path_key[1] = b.hash_key;
    uint8_t child_depth = d, in_check = 0;
    king_check_extend<O>(b, d, child_depth, in_check);
    const uint8_t kind = uint8_t(move_kind(m));
    auto child = [&](int32_t alpha, int32_t beta, uint8_t pv) {
      return S == WHITE ? search_black(st, b, alpha, beta, child_depth, 1, kind, pv, in_check, 0)
                        : search_white(st, b, alpha, beta, child_depth, 1, kind, pv, in_check, 0);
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

    const bool improved = T::improves(s, best);
    if (improved) {
      best = s;
      best_index = uint8_t(idx);
      st.best_from = uint8_t(move_from(m));
      st.best_to = uint8_t(move_to(m));
      pv_changed = true;
      copy_line(pv_best_point, st.pv_lines.best_line);
      if (s != st.pv_lines.best_line.score_move) report_value_mismatch(S == WHITE);
    }
    if (st.stop_search != 1) {
      ++currmovenumber;
      if (!conversation.standard()) print_root_info(st.pv_lines, S, pv_best_point, st.root_nodes, d, best);
      else if (improved && st.root_nodes > 1) print_root_info_standard(S, pv_best_point, search_progress(st), d, best);
    }
  }

  compare_boards(board_copy, b);
  if (any_legal) {
    if (pv_changed) pv_store_line(st.pv_lines, pv_best_point);
    hash_table.save_best_hash_move(best_index, root_key, list, best, BOUND_ALL, 0, d);
  } else {
    best = king_attacked<S>(b) ? T::mated : 0;
    pv_close_line(st.pv_lines, best, 0);
  }
  return best;
}

int32_t root_loop_white(Bitboard& b, MoveList& list, uint8_t d, uint64_t root_key, const Bitboard& board_copy,
                        PvLine& pv_best_point) {
  return root_loop<WHITE>(b, list, d, root_key, board_copy, pv_best_point);
}
int32_t root_loop_black(Bitboard& b, MoveList& list, uint8_t d, uint64_t root_key, const Bitboard& board_copy,
                        PvLine& pv_best_point) {
  return root_loop<BLACK>(b, list, d, root_key, board_copy, pv_best_point);
}

namespace {

constexpr uint8_t MAX_ITERATION = 50;

// The table's move for the root goes first.
void root_hash_move_first(MoveList& list, uint64_t root_key) {
  uint8_t status = 0;
  hash_table.look_hash_move(list, root_key, 0, status);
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

bool contains(const Move* moves, unsigned count, Move m) {
  for (unsigned i = 0; i < count; ++i)
    if (moves[i] == m) return true;
  return false;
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
    int divisor = 80 - game_key_last / 2;
    if (divisor < 20) divisor = 20;
    budget = colour_move ? g.winc + g.wtime / divisor : g.binc + g.btime / divisor;
  }
  if (budget != -1.0) budget /= 3.0;
  return {MAX_ITERATION, budget, true};
}

void iterative_deepening(Bitboard& b, const GoLimits& limits) {
  SearchState& st = search_state;
  open_trace_file();
  const Allotment allotment = allot(limits, b.colour_move, st.key_history.game_key_last);
  // A pondering search keeps the depth and has no time limit until "ponderhit" starts the
  // allotment above.
  const Allotment pondering{allotment.depth_limit, -1.0, false};

  compute_material(b);
  const int32_t material_balance = int32_t(b.value_white_material) - int32_t(b.value_black_material);
  compute_hash_key(b);
  const uint64_t root_key = b.hash_key;
  // An infinite search ends with its input; a search on the clocks never uses more than half
  // of the mover's own clock on the wall, the clock a front end keeps.
  InterruptGuards guards = st.guards;
  guards.stop_at_end_of_input = (!limits.depth_given() && limits.infinite) || limits.ponder;
  const double own_clock = b.colour_move ? limits.wtime : limits.btime;
  const int64_t half_clock = limits.on_the_clocks() && own_clock > 0 ? int64_t(own_clock * 500000.0) : 0;
  guards.half_clock_micros = limits.ponder ? 0 : half_clock;
  guards.node_limit = limits.nodes_given() ? (limits.nodes > 0 ? uint64_t(limits.nodes) : 1) : 0;
  guards.pondering = limits.ponder;
  guards.ponderhit_time_limit = allotment.time_budget * 20.0;
  guards.ponderhit_half_clock_micros = half_clock;
  start_search(st, root_key, (limits.ponder ? pondering : allotment).time_budget * 20.0, guards);

  MoveList list;
  generate_all(list, b);
  const Side side = b.colour_move ? WHITE : BLACK;

  // The legal root moves, so that "bestmove" never names anything else.
  Move legal[256];
  unsigned legal_count = 0;
  for (unsigned i = 0; i < list.move_count; ++i) {
    MoveUndo undo;
    if (!play_if_legal(b, list, uint8_t(i), undo)) continue;
    take_back(b, list, uint8_t(i), undo);
    legal[legal_count++] = list.moves[i];
  }

  uint64_t previous_nodes = 0, total = 0;
  bool mate = false;
  PvLine pv_best_point{};
  Bitboard board_copy;
  for (unsigned d = 1; d <= allotment.depth_limit; ++d) {
    if (mate || d > MAX_ITERATION || st.stop_search) break;
    previous_nodes = total;
    start_iteration(st, uint8_t(d));
    sort_captures(list);
    root_hash_move_first(list, root_key);
    board_copy = b;
    const int32_t best = side == WHITE ? root_loop_white(b, list, uint8_t(d), root_key, board_copy, pv_best_point)
                                       : root_loop_black(b, list, uint8_t(d), root_key, board_copy, pv_best_point);

    read_clock(st.clock);
    if (st.stop_search) keep_playable_beginning(st.pv_lines.best_line, b);
    total = st.root_nodes + st.nodes;
    const double elapsed = elapsed_seconds(st.clock);
    check_material(b, material_balance);
    check_root_key(b, root_key);
    if (conversation.standard())
      print_iteration_info_standard(side, st.pv_lines.best_line, uint8_t(d), best, search_progress(st));
    else
      print_iteration_info(side, st.pv_lines.best_line, uint64_t(double(total) / elapsed), uint8_t(d), best,
                           total - previous_nodes);
    st.completed_nodes += total;
    mate = is_mate_report(side, best);
    const Allotment& in_force = st.guards.pondering ? pondering : allotment;
    if (in_force.timed && elapsed > in_force.time_budget && d >= 4) break;
    if (!st.stop_search && half_clock_passed(st)) break;  // no iteration starts that the cap would cut short
    if (st.guards.node_limit > 0 && st.completed_nodes >= st.guards.node_limit) break;
  }
  // The protocol's infinite search, and a pondering one, name their move only when told to.
  if (!st.stop_search && (limits.until_stop || st.guards.pondering)) wait_for_stop(st, limits.until_stop);

  check_root_key(b, root_key);
  const PvLine& line = st.pv_lines.best_line;
  TextLine out;
  out.text("bestmove ");
  if (legal_count == 0) {
    out.text("(none)");  // mate or stalemate at the root
  } else if (line.length > 0 && contains(legal, legal_count, line.moves[0])) {
    append_move(out, line.moves[0]);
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
    append_move(out, first);
  }
  out.text("\n");
  // The standard form's bestmove is the search's last line: a client may stop reading there.
  if (conversation.standard()) check_best_squares(line.moves[0], st.best_from, st.best_to);
  out.write();
  if (!conversation.standard()) check_best_squares(line.moves[0], st.best_from, st.best_to);
  close_trace_file();
}

}  // namespace valmo
