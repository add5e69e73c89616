// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search/search.h"

#include "board/attacks.h"
#include "board/invariants.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/side_traits.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "search/interrupt.h"
#include "search/ordering.h"
#include "search/repetition.h"

namespace valmo {

namespace {

// Deficit margins of the quiescence search: below the window by more than these, captures of
// pawns, then of minor pieces, then of rooks cannot lift the score back into it.
constexpr int32_t PRUNE_PAWNS = 160, PRUNE_MINORS = 500, PRUNE_ROOKS = 700;

template <Side S>
int32_t quiescence_captures(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv, int32_t s);

}  // namespace

// A quiescence node. About half of them end at once on the stand pat; the rest of the node
// is a separate function, so that those pay nothing for its frame.
template <Side S>
int32_t quiescence(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv) {
  ++st.quiescence_visits;
  const int32_t s = static_score(b);
  if constexpr (S == WHITE) {
    if (s > alpha && s >= beta) return s;
  } else {
    if (s < beta && s <= alpha) return s;
  }
  return quiescence_captures<S>(st, b, alpha, beta, ply, collect_pv, s);
}

namespace {

template <Side S>
[[gnu::noinline]] int32_t quiescence_captures(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv,
                                              int32_t s) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  int32_t best = s;
  bool raised = false;
  // The stand pat that cuts off has already returned in quiescence().
  if constexpr (S == WHITE) {
    if (s > alpha) {
      alpha = s;
      raised = true;
    }
  } else {
    if (s < beta) {
      beta = s;
      raised = true;
    }
  }
  int32_t baseline = best;
  PvLine local;
  // The lines hold MAX_PLY moves: the last ply stands pat.
  if (ply < MAX_PLY - 1) {
    uint64_t& targets = side_set<O>(b);
    const uint64_t* their = side_pieces<O>(b);
    b.capture_targets_saved = targets;
    if constexpr (S == WHITE) {
      if (s < alpha - PRUNE_PAWNS) {
        targets &= ~their[PAWN];
        if (s < alpha - PRUNE_MINORS) {
          targets &= ~(their[KNIGHT] | their[BISHOP]);
          if (s < alpha - PRUNE_ROOKS) targets &= ~their[ROOK];
        }
        best = s + PRUNE_PAWNS;
      }
    } else {
      if (s > beta + PRUNE_PAWNS) {
        targets &= ~their[PAWN];
        if (s > beta + PRUNE_MINORS) {
          targets &= ~(their[KNIGHT] | their[BISHOP]);
          if (s > beta + PRUNE_ROOKS) targets &= ~their[ROOK];
        }
        best = s - PRUNE_PAWNS;
      }
    }
    MoveList list;
    generate_captures<S>(list, b);
    const bool in_order = captures_in_order(list);
    targets = b.capture_targets_saved;

    baseline = best;
    MoveUndo undo;
    for (unsigned i = 0; i < list.capture_count; ++i) {
      if (!in_order) sort_pass(list, i);
      const Move m = list.moves[i];
      make_move<S>(b, m, undo);
      if (collect_pv) st.pv_lines.current_line.moves[ply] = m;
      if (move_captured(m) == KING) {  // the move into this node left a king en prise
        unmake_move<S>(b, m, undo);
        const int32_t mate = (S == WHITE ? 1 : -1) * (MATE_SCORE - 1000 * int32_t(ply));
        if (collect_pv) pv_close_line(st.pv_lines, mate, ply);
        return mate;
      }
      const int32_t v = quiescence<O>(st, b, alpha, beta, uint8_t(ply + 1), collect_pv);
      unmake_move<S>(b, m, undo);
      if (T::improves(v, best)) {
        if constexpr (S == WHITE) {
          if (v > alpha) {
            if (v >= beta) return v;
            alpha = v;
            raised = true;
            if (collect_pv) pv_load_line(st.pv_lines, local);
          }
        } else {
          if (v < beta) {
            if (v <= alpha) return v;
            beta = v;
            raised = true;
            if (collect_pv) pv_load_line(st.pv_lines, local);
          }
        }
        best = v;
      }
    }
  }
  if (raised && collect_pv) {
    if (best == baseline) pv_close_line(st.pv_lines, baseline, ply);  // the stand pat raised the window and held
    else pv_store_line(st.pv_lines, local);
  }
  return best;
}

template <Side S>
int32_t search_interior(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                        uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null);

// A search node. Most are at the horizon and hand over to the quiescence search; the interior
// node is a separate function, so that those pay nothing for its frame.
template <Side S>
[[gnu::always_inline]] inline int32_t search(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                      uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null) {
  check_search_node_invariants(b, S);
  if (st.stop_search) return 0;
  // The per-ply records hold MAX_PLY entries: a long series of checks meets a horizon at the last.
  if (ply >= depth || ply >= MAX_PLY - 1) {
    poll_step(st);
    return quiescence<S>(st, b, alpha, beta, ply, pv_node);
  }
  return search_interior<S>(st, b, alpha, beta, depth, ply, last_kind, pv_node, in_check, no_null);
}

}  // namespace

template <Side S>
int32_t null_move(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                  uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null, uint8_t child_ply,
                  uint64_t entry_key) {
  constexpr Side O = opposite(S);
  if (!st.null_move_on || no_null || depth <= 4 || uint8_t(depth - ply) < 2 || pv_node || last_kind == MOVE_CAPTURE ||
      in_check)
    return NO_SCORE;
  const uint8_t yes = b.taking_passage_yes, x = b.taking_passage_x, y = b.taking_passage_y;
  if (yes) b.hash_key ^= passage_key(x, y);
  b.hash_key ^= ZOBRIST_WHITE_TO_MOVE;
  b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
  b.colour_move = b.colour_move ? 0 : 1;
  // The position after the pass takes part in repetition like any other child.
  st.key_history.path_key[child_ply] = b.hash_key;
  const uint64_t nodes = st.nodes;
  // Every node that may pass has a one-point window, so both twins probe the null window at
  // their own bound.
  const int32_t v = S == WHITE ? search<O>(st, b, alpha, alpha + 1, uint8_t(depth - 4), child_ply, last_kind, 0, 0, 1)
                               : search<O>(st, b, beta - 1, beta, uint8_t(depth - 4), child_ply, last_kind, 0, 0, 1);
  st.nodes = nodes;  // the null-move search is not counted
  b.taking_passage_yes = yes;
  b.taking_passage_x = x;
  b.taking_passage_y = y;
  b.colour_move = b.colour_move ? 0 : 1;
  b.hash_key = entry_key;
  if constexpr (S == WHITE) {
    if (v < beta) return NO_SCORE;
    if (uint8_t(depth - ply) < 6) return beta;
    const int32_t w = search<S>(st, b, beta - 1, beta, uint8_t(depth - 5), ply, last_kind, 0, 0, 1);
    return w < beta ? NO_SCORE : beta;
  } else {
    if (v > alpha) return NO_SCORE;
    if (uint8_t(depth - ply) < 6) return alpha;
    const int32_t w = search<S>(st, b, alpha, alpha + 1, uint8_t(depth - 5), ply, last_kind, 0, 0, 1);
    return w > alpha ? NO_SCORE : alpha;
  }
}

namespace {

template <Side S>
[[gnu::noinline]] int32_t search_interior(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t depth,
                                          uint8_t ply, uint8_t last_kind, uint8_t pv_node, uint8_t in_check,
                                          uint8_t no_null) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  int32_t best = T::worst;
  bool any_legal = false, improved = false;
  const uint64_t entry_key = b.hash_key;
  ++st.search_visits;
  if (is_repetition(st.key_history, ply)) {
    if (pv_node) pv_close_line(st.pv_lines, 0, ply);
    return 0;
  }
  if (!pv_node) {
    const int32_t s = S == WHITE ? st.table->look_hash_score_white(entry_key, ply, depth, alpha, beta)
                                 : st.table->look_hash_score_black(entry_key, ply, depth, alpha, beta);
    if (s != NO_SCORE) return s;
  }
  const uint8_t remaining = uint8_t(depth - ply);
  // Static pruning near the horizon: the material alone is beyond the bound by the margin,
  // and the whole static score too.
  if (!pv_node && remaining < 5 && !in_check) {
    const int32_t margin = remaining == 1 ? 130 : 300;
    const int32_t material = int32_t(b.value_white_material) - int32_t(b.value_black_material);
    if constexpr (S == WHITE) {
      if (material - margin >= beta) {
        const int32_t s = eval_positional(b) + material;
        if (s >= beta + margin) return s;
      }
    } else {
      if (material + margin <= alpha) {
        const int32_t s = eval_positional(b) + material;
        if (s <= alpha - margin) return s;
      }
    }
  }
  {
    const int32_t r = null_move<S>(st, b, alpha, beta, depth, ply, last_kind, pv_node, in_check, no_null,
                                   uint8_t(ply + 1), entry_key);
    if (r != NO_SCORE) return r;
  }

  NodeMoves<S> moves;
  moves.order(b, st, ply);
  MoveList& list = moves.list;

  PvLine local;
  uint8_t best_index = 0, improving_index = 0;
  const uint8_t late = uint8_t(list.capture_count + 2);  // entries up to here are never reduced
  MoveUndo undo;
  // The children of a node two or more plies from its horizon probe the table at once: their
  // keys are worked out one move ahead, so that the slot is on its way in while the move before
  // is searched. Nearer the horizon the key of a legal move is worked out after make.
  const bool keys_ahead = remaining >= 2;
  uint64_t next_key = 0;
  if (keys_ahead && list.move_count) {
    next_key = key_after_move<S>(entry_key, list.moves[0], b);
    st.table->prefetch(next_key);
  }
  // The filter is set up once the first move has been searched: most nodes that cut off do so
  // at their first move, which takes the full attack tests instead. (in_check is this node's
  // own attack test, made by its parent.)
  MoveFilter<S> filter = MoveFilter<S>::settling_nothing();
  for (uint8_t i = 0;; ++i) {
    if (i >= list.move_count) {
      if (!moves.quiets_pending) break;
      moves.generate_rest(b);
      if (i >= list.move_count) break;
      if (keys_ahead) next_key = key_after_move<S>(entry_key, list.moves[i], b);
    }
    if (i == 1) filter = MoveFilter<S>(b, in_check != 0);
    const Move m = list.moves[i];
    uint64_t child_key = next_key;
    if (keys_ahead && i + 1 < list.move_count) {
      next_key = key_after_move<S>(entry_key, list.moves[i + 1], b);
      st.table->prefetch(next_key);
    }
    make_move<S>(b, m, undo);
    if (!filter.keeps_king_safe(m) && king_attacked<S>(b)) {
      unmake_move<S>(b, m, undo);
      continue;
    }
    any_legal = true;
    ++st.nodes;
    if (pv_node) st.pv_lines.current_line.moves[ply] = m;
    if (!keys_ahead) child_key = entry_key ^ move_key_change<S>(m, undo, b);
    st.key_history.path_key[ply + 1] = child_key;
    b.hash_key = child_key;
    uint8_t child_depth = depth, gives_check = 0;
    if (!filter.gives_no_check(m)) king_check_extend<O>(b, depth, child_depth, gives_check);

    const uint8_t kind = uint8_t(move_kind(m));
    const uint8_t child_ply = uint8_t(ply + 1);
    // The null window at this node's own bound.
    const int32_t nw_alpha = S == WHITE ? alpha : beta - 1;
    const int32_t nw_beta = S == WHITE ? alpha + 1 : beta;
    const int32_t edge = S == WHITE ? alpha : beta;
    int32_t v;
    if (pv_node) {
      if (i == 0) {
        v = search<O>(st, b, alpha, beta, child_depth, child_ply, kind, 1, gives_check, no_null);
      } else {
        v = search<O>(st, b, nw_alpha, nw_beta, child_depth, child_ply, kind, 0, gives_check, no_null);
        if (T::improves(v, edge)) v = search<O>(st, b, alpha, beta, child_depth, child_ply, kind, 1, gives_check, no_null);
      }
    } else if (i > late && !gives_check && !in_check && remaining >= 3) {
      v = search<O>(st, b, nw_alpha, nw_beta, uint8_t(child_depth - 1), child_ply, kind, 0, gives_check, no_null);
      if (T::improves(v, edge)) v = search<O>(st, b, nw_alpha, nw_beta, child_depth, child_ply, kind, 0, gives_check, no_null);
    } else {
      v = search<O>(st, b, nw_alpha, nw_beta, child_depth, child_ply, kind, 0, gives_check, no_null);
    }
    unmake_move<S>(b, m, undo);
    b.hash_key = entry_key;

    if (T::improves(v, best)) {
      if (T::improves(v, edge)) {
        const bool cutoff = S == WHITE ? v >= beta : v <= alpha;
        if (cutoff) {
          if (kind != MOVE_CAPTURE) update_killers(st, ply, m);
          st.table->save_best_hash_move(i, entry_key, list, v, BOUND_CUT, ply, depth);
          return v;
        }
        if constexpr (S == WHITE) alpha = v; else beta = v;
        improving_index = i;
        improved = true;
        if (pv_node) pv_load_line(st.pv_lines, local);
      }
      best = v;
      best_index = i;
    }
  }

  if (!any_legal) {
    const int32_t score = in_check ? (S == WHITE ? -1 : 1) * (MATE_SCORE - 1000 * int32_t(ply)) : 0;
    if (pv_node) pv_close_line(st.pv_lines, score, ply);
    return score;
  }
  if (improved) {
    if (pv_node) pv_store_line(st.pv_lines, local);
    st.table->save_best_hash_move(improving_index, b.hash_key, list, S == WHITE ? alpha : beta, BOUND_EXACT, ply,
                                   depth);
    return best;
  }
  st.table->save_best_hash_move(best_index, b.hash_key, list, best, BOUND_ALL, ply, depth);
  return best;
}

}  // namespace

template int32_t quiescence<WHITE>(SearchState&, Bitboard&, int32_t, int32_t, uint8_t, bool);
template int32_t quiescence<BLACK>(SearchState&, Bitboard&, int32_t, int32_t, uint8_t, bool);
template int32_t null_move<WHITE>(SearchState&, Bitboard&, int32_t, int32_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                                  uint8_t, uint8_t, uint64_t);
template int32_t null_move<BLACK>(SearchState&, Bitboard&, int32_t, int32_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                                  uint8_t, uint8_t, uint64_t);

int32_t search_white(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                     uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null) {
  return search<WHITE>(st, b, alpha, beta, depth, ply, last_kind, pv_node, in_check, no_null);
}
int32_t search_black(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t depth, uint8_t ply,
                     uint8_t last_kind, uint8_t pv_node, uint8_t in_check, uint8_t no_null) {
  return search<BLACK>(st, b, alpha, beta, depth, ply, last_kind, pv_node, in_check, no_null);
}

}  // namespace valmo
