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

// The score of side S mated at `ply`: a mate nearer the root scores further from 0.
template <Side S>
constexpr int32_t mated_at(uint8_t ply) {
  return (S == WHITE ? -1 : 1) * (MATE_SCORE - 1000 * int32_t(ply));
}

// Deficit margins of the quiescence search: below the window by more than these, captures of
// pawns, then of minor pieces, then of rooks cannot lift the score back into it.
constexpr int32_t PRUNE_PAWNS = 160, PRUNE_MINORS = 500, PRUNE_ROOKS = 700;

// The captures of a quiescence node with the stand pat s, as a white and a black twin for nodes
// on the principal variation (their lines collected) and off it.
template <Side S, bool CollectPv>
int32_t quiescence_captures(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t ply, int32_t s);

// A quiescence node. About half of them end at once on the stand pat; the rest of the node
// is a separate function, so that those pay nothing for its frame.
template <Side S, bool CollectPv>
[[gnu::always_inline]] inline int32_t quiescence_node(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta,
                                                      uint8_t ply) {
  ++st.quiescence_visits;
  const int32_t s = static_score(b);
  if constexpr (S == WHITE) {
    if (s > alpha && s >= beta) return s;
  } else {
    if (s < beta && s <= alpha) return s;
  }
  return quiescence_captures<S, CollectPv>(st, b, alpha, beta, ply, s);
}

// The quiescence node of the kind collect_pv names.
template <Side S>
[[gnu::always_inline]] inline int32_t quiescence_at(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t ply,
                                                    bool collect_pv) {
  return collect_pv ? quiescence_node<S, true>(st, b, alpha, beta, ply) : quiescence_node<S, false>(st, b, alpha, beta, ply);
}

}  // namespace

template <Side S>
int32_t quiescence(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t ply, bool collect_pv) {
  return quiescence_at<S>(st, b, alpha, beta, ply, collect_pv);
}

namespace {

// Far below the window the captures that cannot lift the stand pat `s` back into it are left
// out of the generation: their victims are taken off the opponent's set (the caller puts it
// back). Returns the score the node's best starts from: the stand pat, or the stand pat moved
// by the smallest margin towards the window when anything was left out.
template <Side S>
[[gnu::always_inline]] inline int32_t leave_out_hopeless_captures(Bitboard& b, uint64_t& targets, int32_t s,
                                                                  int32_t alpha, int32_t beta) {
  const uint64_t* their = side_pieces<opposite(S)>(b);
  if constexpr (S == WHITE) {
    if (s < alpha - PRUNE_PAWNS) {
      targets &= ~their[PAWN];
      if (s < alpha - PRUNE_MINORS) {
        targets &= ~(their[KNIGHT] | their[BISHOP]);
        if (s < alpha - PRUNE_ROOKS) targets &= ~their[ROOK];
      }
      return s + PRUNE_PAWNS;
    }
  } else {
    if (s > beta + PRUNE_PAWNS) {
      targets &= ~their[PAWN];
      if (s > beta + PRUNE_MINORS) {
        targets &= ~(their[KNIGHT] | their[BISHOP]);
        if (s > beta + PRUNE_ROOKS) targets &= ~their[ROOK];
      }
      return s - PRUNE_PAWNS;
    }
  }
  return s;
}

template <Side S, bool CollectPv>
[[gnu::noinline]] int32_t quiescence_captures(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, uint8_t ply,
                                              int32_t s) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  int32_t best = s;
  bool raised = false;
  // The stand pat that cuts off has already returned in quiescence_node().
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
    b.capture_targets_saved = targets;
    best = leave_out_hopeless_captures<S>(b, targets, s, alpha, beta);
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
      if (CollectPv) st.pv_lines.current_line.moves[ply] = m;
      if (move_captured(m) == KING) {  // the move into this node left a king en prise
        unmake_move<S>(b, m, undo);
        const int32_t mate = mated_at<O>(ply);
        if (CollectPv) pv_close_line(st.pv_lines, mate, ply);
        return mate;
      }
      const int32_t v = quiescence_node<O, CollectPv>(st, b, alpha, beta, uint8_t(ply + 1));
      unmake_move<S>(b, m, undo);
      if (T::improves(v, best)) {
        if constexpr (S == WHITE) {
          if (v > alpha) {
            if (v >= beta) return v;
            alpha = v;
            raised = true;
            if (CollectPv) pv_load_line(st.pv_lines, local);
          }
        } else {
          if (v < beta) {
            if (v <= alpha) return v;
            beta = v;
            raised = true;
            if (CollectPv) pv_load_line(st.pv_lines, local);
          }
        }
        best = v;
      }
    }
  }
  if (raised && CollectPv) {
    if (best == baseline) pv_close_line(st.pv_lines, baseline, ply);  // the stand pat raised the window and held
    else pv_store_line(st.pv_lines, local);
  }
  return best;
}

template <Side S>
int32_t search_interior(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, Node node);

// A search node. Most are at the horizon and hand over to the quiescence search; the interior
// node is a separate function, so that those pay nothing for its frame.
template <Side S>
[[gnu::always_inline]] inline int32_t search(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, Node node) {
  check_search_node_invariants(b, S);
  if (st.stop_search) return 0;
  // The per-ply records hold MAX_PLY entries: a long series of checks meets a horizon at the last.
  if (node.ply >= node.depth || node.ply >= MAX_PLY - 1) {
    poll_step(st);
    return quiescence_at<S>(st, b, alpha, beta, node.ply, node.pv);
  }
  return search_interior<S>(st, b, alpha, beta, node);
}

}  // namespace

template <Side S>
int32_t null_move(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, Node node) {
  constexpr Side O = opposite(S);
  const uint8_t depth = node.depth, ply = node.ply;
  if (!st.null_move_on || node.no_null || depth <= 4 || uint8_t(depth - ply) < 2 || node.pv ||
      node.last_kind == MOVE_CAPTURE || node.in_check)
    return NO_SCORE;
  const uint64_t entry_key = b.hash_key;
  const uint8_t yes = b.taking_passage_yes, x = b.taking_passage_x, y = b.taking_passage_y;
  if (yes) b.hash_key ^= passage_key(x, y);
  b.hash_key ^= ZOBRIST_WHITE_TO_MOVE;
  b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
  b.colour_move = b.colour_move ? 0 : 1;
  // The position after the pass takes part in repetition like any other child.
  const uint8_t child_ply = uint8_t(ply + 1);
  st.key_history.path_key[child_ply] = b.hash_key;
  const uint64_t nodes = st.nodes;
  // Every node that may pass has a one-point window, so both twins probe the null window at
  // their own bound.
  const Node child{uint8_t(depth - 4), child_ply, node.last_kind, false, false, true};
  const int32_t v = S == WHITE ? search<O>(st, b, alpha, alpha + 1, child) : search<O>(st, b, beta - 1, beta, child);
  st.nodes = nodes;  // the null-move search is not counted
  b.taking_passage_yes = yes;
  b.taking_passage_x = x;
  b.taking_passage_y = y;
  b.colour_move = b.colour_move ? 0 : 1;
  b.hash_key = entry_key;
  // The verification: this node searched again, shallower.
  const Node verify{uint8_t(depth - 5), ply, node.last_kind, false, false, true};
  if constexpr (S == WHITE) {
    if (v < beta) return NO_SCORE;
    if (uint8_t(depth - ply) < 6) return beta;
    const int32_t w = search<S>(st, b, beta - 1, beta, verify);
    return w < beta ? NO_SCORE : beta;
  } else {
    if (v > alpha) return NO_SCORE;
    if (uint8_t(depth - ply) < 6) return alpha;
    const int32_t w = search<S>(st, b, alpha, alpha + 1, verify);
    return w > alpha ? NO_SCORE : alpha;
  }
}

namespace {

// Static pruning near the horizon, for a node off the principal variation that is not in check:
// the material alone is beyond the bound by the margin, and the whole static score too. The
// score when it cuts off, NO_SCORE otherwise.
template <Side S>
[[gnu::always_inline]] inline int32_t static_cut(const Bitboard& b, int32_t alpha, int32_t beta, uint8_t remaining) {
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
  return NO_SCORE;
}

// A child of a node on the principal variation (the child's descriptor says pv): the first move
// takes the whole window; every later one is probed on the null window at the node's own bound
// first and searched on the whole window only when the probe beats that bound.
template <Side S>
[[gnu::always_inline]] inline int32_t search_pv_child(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta,
                                                      Node child, bool first) {
  constexpr Side O = opposite(S);
  if (first) return search<O>(st, b, alpha, beta, child);
  Node probe = child;
  probe.pv = false;
  const int32_t v = S == WHITE ? search<O>(st, b, alpha, alpha + 1, probe) : search<O>(st, b, beta - 1, beta, probe);
  if (SideTraits<S>::improves(v, S == WHITE ? alpha : beta)) return search<O>(st, b, alpha, beta, child);
  return v;
}

// A child of a node off the principal variation, on the null window at the node's own bound. A
// reduced move is probed a ply shallower first and searched at its full depth only when the probe
// beats the bound.
template <Side S>
[[gnu::always_inline]] inline int32_t search_null_window_child(SearchState& st, Bitboard& b, int32_t alpha,
                                                               int32_t beta, Node child, bool reduced) {
  constexpr Side O = opposite(S);
  const int32_t nw_alpha = S == WHITE ? alpha : beta - 1;
  const int32_t nw_beta = S == WHITE ? alpha + 1 : beta;
  if (reduced) {
    Node shallower = child;
    --shallower.depth;
    const int32_t v = search<O>(st, b, nw_alpha, nw_beta, shallower);
    if (!SideTraits<S>::improves(v, S == WHITE ? alpha : beta)) return v;
  }
  return search<O>(st, b, nw_alpha, nw_beta, child);
}

// The keys of a node's children. Two or more plies from its horizon a node works each out one
// move ahead and starts loading the child's table slot, so that the slot is on its way in while
// the move before is searched; nearer the horizon the key of a legal move is worked out after
// make.
template <Side S>
struct ChildKeys {
  const Hash& table;
  uint64_t entry_key;
  bool ahead;
  uint64_t next = 0;

  ChildKeys(const Hash& t, uint64_t key, bool keys_ahead, const MoveList& list, const Bitboard& b)
      : table(t), entry_key(key), ahead(keys_ahead) {
    if (ahead && list.move_count) {
      next = key_after_move<S>(entry_key, list.moves[0], b);
      table.prefetch(next);
    }
  }
  // Entry i is the first of the quiet moves just generated.
  void quiets_generated(const MoveList& list, unsigned i, const Bitboard& b) {
    if (ahead) next = key_after_move<S>(entry_key, list.moves[i], b);
  }
  // Entry i is about to be made: its key, when worked out ahead, and the next entry's on its way.
  uint64_t take(const MoveList& list, unsigned i, const Bitboard& b) {
    const uint64_t key = next;
    if (ahead && i + 1 < list.move_count) {
      next = key_after_move<S>(entry_key, list.moves[i + 1], b);
      table.prefetch(next);
    }
    return key;
  }
  // The key of the child once its move is made: `taken` from take(), or worked out now.
  uint64_t child(uint64_t taken, Move m, const MoveUndo& undo, const Bitboard& b) const {
    return ahead ? taken : entry_key ^ move_key_change<S>(m, undo, b);
  }
};

// The score of a node without a legal move: mated when in check, otherwise a stalemate.
template <Side S>
[[gnu::always_inline]] inline int32_t no_legal_move(SearchState& st, Node node) {
  const int32_t score = node.in_check ? mated_at<S>(node.ply) : 0;
  if (node.pv) pv_close_line(st.pv_lines, score, node.ply);
  return score;
}

// The moves of an interior node in the order `moves` gives them, each searched by the two
// functions above; the node's result goes to the table.
template <Side S>
[[gnu::always_inline]] inline int32_t search_moves(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta,
                                                   Node node, NodeMoves<S>& moves) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  const uint8_t depth = node.depth, ply = node.ply, remaining = uint8_t(depth - ply);
  const uint64_t entry_key = b.hash_key;
  MoveList& list = moves.list;
  int32_t best = T::worst;
  bool any_legal = false, improved = false;
  PvLine local;
  uint8_t best_index = 0, improving_index = 0;
  const uint8_t late = uint8_t(list.capture_count + 2);  // entries up to here are never reduced
  MoveUndo undo;
  ChildKeys<S> keys(*st.table, entry_key, remaining >= 2, list, b);
  // The filter is set up once the first move has been searched: most nodes that cut off do so
  // at their first move, which takes the full attack tests instead. (in_check is this node's
  // own attack test, made by its parent.)
  MoveFilter<S> filter = MoveFilter<S>::settling_nothing();
  for (uint8_t i = 0;; ++i) {
    if (i >= list.move_count) {
      if (!moves.quiets_pending) break;
      moves.generate_rest(b);
      if (i >= list.move_count) break;
      keys.quiets_generated(list, i, b);
    }
    if (i == 1) filter = MoveFilter<S>(b, node.in_check);
    const Move m = list.moves[i];
    const uint64_t key_ahead = keys.take(list, i, b);
    make_move<S>(b, m, undo);
    if (!filter.keeps_king_safe(m) && king_attacked<S>(b)) {
      unmake_move<S>(b, m, undo);
      continue;
    }
    any_legal = true;
    st.nodes += 1u - (st.stop_search & st.node_limited);
    if (node.pv) st.pv_lines.current_line.moves[ply] = m;
    const uint64_t child_key = keys.child(key_ahead, m, undo, b);
    st.key_history.path_key[ply + 1] = child_key;
    b.hash_key = child_key;
    uint8_t child_depth = depth, gives_check = 0;
    if (!filter.gives_no_check(m)) king_check_extend<O>(b, depth, child_depth, gives_check);
    const uint8_t kind = uint8_t(move_kind(m));
    const Node child{child_depth, uint8_t(ply + 1), kind, node.pv, gives_check != 0, node.no_null};
    const int32_t v = node.pv ? search_pv_child<S>(st, b, alpha, beta, child, i == 0)
                              : search_null_window_child<S>(st, b, alpha, beta, child,
                                                            i > late && !gives_check && !node.in_check && remaining >= 3);
    unmake_move<S>(b, m, undo);
    b.hash_key = entry_key;
    if (T::improves(v, best)) {
      if (T::improves(v, S == WHITE ? alpha : beta)) {
        if (S == WHITE ? v >= beta : v <= alpha) {  // a cutoff
          if (kind != MOVE_CAPTURE) update_killers(st, ply, m);
          st.table->save_best_hash_move(i, entry_key, list, v, BOUND_CUT, ply, depth);
          return v;
        }
        if constexpr (S == WHITE) alpha = v; else beta = v;
        improving_index = i;
        improved = true;
        if (node.pv) pv_load_line(st.pv_lines, local);
      }
      best = v;
      best_index = i;
    }
  }

  if (!any_legal) return no_legal_move<S>(st, node);
  if (improved) {
    if (node.pv) pv_store_line(st.pv_lines, local);
    st.table->save_best_hash_move(improving_index, b.hash_key, list, S == WHITE ? alpha : beta, BOUND_EXACT, ply, depth);
    return best;
  }
  st.table->save_best_hash_move(best_index, b.hash_key, list, best, BOUND_ALL, ply, depth);
  return best;
}

// An interior node: a repetition, the table's score, the static cut and the null move may end
// it before its moves are searched.
template <Side S>
[[gnu::noinline]] int32_t search_interior(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, Node node) {
  // Under a node limit the move that reached it may lead to an interior node: it stops here as
  // it would at the horizon, so that the search never counts past the limit.
  if (st.node_limited) {
    check_node_limit(st);
    if (st.stop_search) return 0;
  }
  ++st.search_visits;
  if (is_repetition(st.key_history, node.ply)) {
    if (node.pv) pv_close_line(st.pv_lines, 0, node.ply);
    return 0;
  }
  if (!node.pv) {
    const int32_t s = S == WHITE ? st.table->look_hash_score_white(b.hash_key, node.ply, node.depth, alpha, beta)
                                 : st.table->look_hash_score_black(b.hash_key, node.ply, node.depth, alpha, beta);
    if (s != NO_SCORE) return s;
  }
  const uint8_t remaining = uint8_t(node.depth - node.ply);
  if (!node.pv && remaining < 5 && !node.in_check) {
    const int32_t s = static_cut<S>(b, alpha, beta, remaining);
    if (s != NO_SCORE) return s;
  }
  const int32_t r = null_move<S>(st, b, alpha, beta, node);
  if (r != NO_SCORE) return r;
  NodeMoves<S> moves;
  moves.order(b, st, node.ply);
  return search_moves<S>(st, b, alpha, beta, node, moves);
}

}  // namespace

template int32_t quiescence<WHITE>(SearchState&, Bitboard&, int32_t, int32_t, uint8_t, bool);
template int32_t quiescence<BLACK>(SearchState&, Bitboard&, int32_t, int32_t, uint8_t, bool);
template int32_t null_move<WHITE>(SearchState&, Bitboard&, int32_t, int32_t, Node);
template int32_t null_move<BLACK>(SearchState&, Bitboard&, int32_t, int32_t, Node);

int32_t search_white(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, Node node) {
  return search<WHITE>(st, b, alpha, beta, node);
}
int32_t search_black(SearchState& st, Bitboard& b, int32_t alpha, int32_t beta, Node node) {
  return search<BLACK>(st, b, alpha, beta, node);
}

}  // namespace valmo
