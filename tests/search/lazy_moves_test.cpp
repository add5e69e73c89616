// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The node's lazy move list: quiet moves generated only when the move loop reaches them, the
// killers and the table's move among them found by asking the generator's rules of the one
// move. Over tree walks and a table of killer and table-move situations, the list the loop
// takes must be the plainly ordered list (plain_ordering.h) entry for entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "board_fixture.h"
#include "hash/hash.h"
#include "plain_ordering.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search_fixture.h"

namespace valmo {
namespace {

using testing::text_of;

// The node's list as the search sets it up (NodeMoves::order). Gives whether the material
// bound left the quiet moves pending at first (a killer's pull may generate them at once).
template <Side S>
bool set_up_node(const SearchState& st, NodeMoves<S>& moves, Bitboard& b, uint8_t ply) {
  MoveList captures;
  generate_captures<S>(captures, b);
  const bool pending = captures.capture_count + (unsigned(side_material<S>(b)) * 13 + 399) / 400 + 10 <= 255;
  moves.order(b, st, ply);
  return pending;
}

std::string texts(const MoveList& l) {
  std::string s;
  for (unsigned i = 0; i < l.move_count; ++i) s += (i ? " " : "") + text_of(l.moves[i]);
  return s;
}

bool capture_part_kind(Move m) {
  const unsigned k = move_kind(m);
  return k != MOVE_QUIET && k != MOVE_CASTLING_LONG && k != MOVE_CASTLING_SHORT;
}

// Takes the entries as the move loop does, generating the rest when it runs out, and gives the
// first difference from the plain list, or "". Quiet entries carry no score the search reads.
template <Side S>
std::string differs(NodeMoves<S>& moves, const Bitboard& b, const MoveList& plain) {
  const MoveList& list = moves.list;
  unsigned i = 0;
  for (;; ++i) {
    if (i >= list.move_count) {
      if (!moves.quiets_pending) break;
      moves.generate_rest(b);
      if (i >= list.move_count) break;
    }
    auto entry = [&] {
      return "entry " + std::to_string(i) + " " + text_of(list.moves[i]) +
             (moves.quiets_pending ? " (quiet moves pending)" : "");
    };
    if (i >= plain.move_count) return entry() + " beyond the plain list";
    if (list.moves[i] != plain.moves[i]) return entry() + " instead of " + text_of(plain.moves[i]);
    if (capture_part_kind(list.moves[i]) && list.scores[i] != plain.scores[i]) return "score of " + entry();
  }
  if (i != plain.move_count) return std::to_string(i) + " entries instead of " + std::to_string(plain.move_count);
  if (list.capture_count != plain.capture_count) return "capture count " + std::to_string(list.capture_count);
  return "";
}

// The moves a case picks from: this node's own entries, and moves that are not among them,
// taken from the previous node at this ply (same side, a stale killer's usual origin) and
// from the parent (the other side). A foreign move is "guarded" when its piece stands on its
// origin square, so that the search asks the generator's rules about it.
enum Pick : uint8_t {
  NONE,        // killer 0; for the table move, an entry stored under another key's lock
  NO_MOVE,     // the table's entry for this key holds the move 0
  Q_FIRST, Q_MID, Q_LAST,  // quiet-generation entries, in generation order
  CASTLE,      // the first castling entry
  C_FIRST, C_LAST,         // capture-generation entries, before the sort
  F_GUARDED, F_GUARDED_2,  // foreign moves with their piece on their origin square
  F_OTHER, F_OTHER_2,      // foreign moves without
};

struct Picks {
  std::vector<Move> quiet, capture, castle, guarded, other;

  // 0 with `found` false when the node has no such move.
  Move get(Pick p, bool& found) const {
    auto at = [&found](const std::vector<Move>& v, size_t i) {
      if (i >= v.size()) {
        found = false;
        return Move(0);
      }
      return v[i];
    };
    switch (p) {
      case NONE: case NO_MOVE: return 0;
      case Q_FIRST: return at(quiet, 0);
      case Q_MID: return at(quiet, quiet.size() / 2);
      case Q_LAST: return quiet.empty() ? at(quiet, 0) : quiet.back();
      case CASTLE: return at(castle, 0);
      case C_FIRST: return at(capture, 0);
      case C_LAST: return capture.empty() ? at(capture, 0) : capture.back();
      case F_GUARDED: return at(guarded, 0);
      case F_GUARDED_2: return guarded.size() < 2 ? at(guarded, 1) : guarded.back();
      case F_OTHER: return at(other, 0);
      case F_OTHER_2: return other.size() < 2 ? at(other, 1) : other.back();
    }
    return 0;
  }
};

struct Case {
  const char* name;
  Pick k1, k2, table;
};

const Case CASES[] = {
    {"no killers, no table move", NONE, NONE, NONE},
    {"two quiet killers", Q_FIRST, Q_LAST, NONE},
    {"killer_2 listed before killer_1", Q_LAST, Q_FIRST, NONE},
    {"only killer_2", NONE, Q_MID, NONE},
    {"a castling killer", CASTLE, Q_MID, NONE},
    {"killers from the capture part", C_FIRST, C_LAST, NONE},
    {"a capture-part and a quiet killer", Q_MID, C_LAST, NONE},
    {"killer_1 is the table move", Q_MID, Q_LAST, Q_MID},
    {"killer_2 is the table move", Q_FIRST, Q_LAST, Q_LAST},
    {"a capture-part killer is the table move", C_LAST, Q_FIRST, C_LAST},
    {"killer_1 equals killer_2", Q_MID, Q_MID, NONE},
    {"killer_1 equals killer_2 and the table move", Q_LAST, Q_LAST, Q_LAST},
    {"killers not pseudo-legal here, their pieces on their squares", F_GUARDED, F_GUARDED_2, NONE},
    {"a stale killer_1 and a quiet killer_2", F_GUARDED, Q_MID, Q_FIRST},
    {"killers whose pieces are not on their squares", F_OTHER, F_OTHER_2, Q_FIRST},
    {"table move from the capture part", Q_FIRST, Q_MID, C_LAST},
    {"table move a quiet move", Q_FIRST, NONE, Q_LAST},
    {"table move castling", NONE, NONE, CASTLE},
    {"table move not of this position, its piece on its square", Q_FIRST, Q_LAST, F_GUARDED},
    {"table move not of this position, its piece elsewhere", NONE, Q_MID, F_OTHER},
    {"table entry without a move", Q_FIRST, NONE, NO_MOVE},
};
constexpr size_t CASE_COUNT = sizeof CASES / sizeof CASES[0];

class LazyMoves : public testing::EngineTest {
 protected:
  struct Walk {
    std::vector<MoveList> last_at_ply;  // the previous node's full list at each ply
    std::vector<Move> path;
    uint64_t ran[CASE_COUNT][2] = {};   // nodes each case ran at, by side
    uint64_t pulled_into_generation = 0;  // nodes whose killer pull generated the rest at once
  };

  // Stores the table's situation for the key, as the search would find it.
  void store_table_move(uint64_t key, Move move, bool same_lock) {
    HashEntry& e = engine.table.p_hash_moves[key & engine.table.index_mask];
    e.move_lock = uint32_t(key >> 32) ^ (same_lock ? 0u : 1u);
    e.move = move;
  }

  template <Side S>
  void check_node(Bitboard& b, uint8_t ply, const MoveList& full, const MoveList& parent, Walk& w) {
    const uint8_t* own = side_names<S>(b);
    Picks picks;
    auto in_full = [&full](Move m) {
      for (unsigned i = 0; i < full.move_count; ++i)
        if (full.moves[i] == m) return true;
      return false;
    };
    for (unsigned i = 0; i < full.move_count; ++i) {
      const Move m = full.moves[i];
      (i < full.capture_count ? picks.capture : picks.quiet).push_back(m);
      if (move_kind(m) == MOVE_CASTLING_LONG || move_kind(m) == MOVE_CASTLING_SHORT) picks.castle.push_back(m);
    }
    const MoveList* foreign[] = {&w.last_at_ply[ply], &parent};
    for (const MoveList* l : foreign)
      for (unsigned i = 0; i < l->move_count; ++i) {
        const Move m = l->moves[i];
        if (in_full(m)) continue;
        (own[move_from(m)] == move_piece(m) ? picks.guarded : picks.other).push_back(m);
      }

    for (size_t c = 0; c < CASE_COUNT; ++c) {
      const Case& k = CASES[c];
      bool found = true;
      const Move k1 = picks.get(k.k1, found), k2 = picks.get(k.k2, found);
      Move table = picks.get(k.table, found);
      if (!found) continue;
      const bool hit = k.table != NONE;
      if (!hit) table = picks.quiet.empty() ? full.moves[0] : picks.quiet[0];  // under a wrong lock: not used
      engine.search.killer_1[ply] = k1;
      engine.search.killer_2[ply] = k2;
      store_table_move(b.hash_key, table, hit);

      const MoveList plain = testing::plain_node_order(engine.search, b, ply);
      NodeMoves<S> moves;
      ASSERT_TRUE(set_up_node<S>(engine.search, moves, b, ply)) << "the quiet moves were generated at once";
      w.pulled_into_generation += !moves.quiets_pending;
      const std::string difference = differs<S>(moves, b, plain);
      ++w.ran[c][S];
      if (!difference.empty()) {
        std::string where;
        for (Move p : w.path) where += " " + text_of(p);
        FAIL() << k.name << " after" << where << ": " << difference << "\n  killers " << text_of(k1) << " "
               << text_of(k2) << ", table move " << (hit ? text_of(table) : "none") << "\n  plain: " << texts(plain)
               << "\n  lazy:  " << texts(moves.list);
      }
    }
    engine.search.killer_1[ply] = engine.search.killer_2[ply] = 0;
  }

  template <Side S>
  void walk(Bitboard& b, uint8_t ply, int depth, const MoveList& parent, Walk& w) {
    MoveList full;
    generate_captures<S>(full, b);
    generate_quiet<S>(full, b);
    check_node<S>(b, ply, full, parent, w);
    if (HasFatalFailure()) return;
    w.last_at_ply[ply] = full;
    if (depth == 0) return;
    for (unsigned i = 0; i < full.move_count; ++i) {
      const Move m = full.moves[i];
      const uint64_t saved = b.hash_key;
      MoveUndo undo;
      make_move<S>(b, m, undo);
      if (!king_attacked<S>(b)) {
        update_hash_key(uint8_t(S), m, undo, b);
        w.path.push_back(m);
        walk<opposite(S)>(b, uint8_t(ply + 1), depth - 1, full, w);
        w.path.pop_back();
      }
      unmake_move<S>(b, m, undo);
      b.hash_key = saved;
      if (HasFatalFailure()) return;
    }
  }
};

TEST_F(LazyMoves, LoopTakesThePlainlyOrderedListEntryForEntryOverTreeWalks) {
  constexpr int DEPTH = 2;
  Walk w;
  for (const char* fen : testing::WALK_POSITIONS) {
    Bitboard b = testing::board_from_fen(fen);
    compute_hash_key(b);
    w.last_at_ply.assign(DEPTH + 1, MoveList{});
    const MoveList none{};
    if (b.colour_move) walk<WHITE>(b, 0, DEPTH, none, w);
    else walk<BLACK>(b, 0, DEPTH, none, w);
    if (HasFatalFailure()) return;
  }
  // Every situation of the table met at nodes of both sides, and killer pulls that had to
  // generate the quiet moves at once (a killer_2 whose place lies past the captures).
  for (size_t c = 0; c < CASE_COUNT; ++c)
    for (int side = 0; side < 2; ++side)
      EXPECT_GT(w.ran[c][side], 0u) << CASES[c].name << (side ? ", white" : ", black");
  EXPECT_GT(w.pulled_into_generation, 0u);
}

}  // namespace
}  // namespace valmo
