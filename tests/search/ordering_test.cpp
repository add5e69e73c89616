// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Move ordering inside a node's list: the capture sort, the killer placement, the hash move in
// front and the killer update on cutoffs. Lists are built by hand so that every entry is
// recognisable by its position in the original list.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "deepening/engine.h"
#include "hash/hash.h"
#include "search/ordering.h"
#include "search/records.h"

namespace valmo {
namespace {

// A distinct move word for each label: quiet moves of a pawn from square `label`.
Move labelled(unsigned label) { return make_move_word(0, MOVE_QUIET, label, label + 8, PAWN); }

// A list whose entry i holds labelled(i) with the given score; the first `captures` entries
// count as captures.
MoveList make_list(const std::vector<int32_t>& scores, unsigned captures) {
  MoveList list{};
  for (unsigned i = 0; i < scores.size(); ++i) {
    list.moves[i] = labelled(i);
    list.scores[i] = scores[i];
  }
  list.move_count = uint8_t(scores.size());
  list.capture_count = uint8_t(captures);
  return list;
}

// The ply's killers pulled as a node pulls them (NodeMoves::pull), killer_1 to `start` and
// killer_2 to `start + 1`, into a list whose moves are all generated.
void pull_killers(const SearchState& st, MoveList& list, uint8_t ply, unsigned start) {
  NodeMoves<WHITE> moves;
  moves.list = list;
  const Bitboard unused{};
  if (st.killer_1[ply]) moves.pull(unused, st.killer_1[ply], start);
  if (st.killer_2[ply]) moves.pull(unused, st.killer_2[ply], start + 1);
  list = moves.list;
}

// The labels of the list in order, and a check that each score travelled with its move.
std::vector<unsigned> labels(const MoveList& list, const std::vector<int32_t>& original_scores) {
  std::vector<unsigned> out;
  for (unsigned i = 0; i < list.move_count; ++i) {
    const unsigned label = move_from(list.moves[i]);
    EXPECT_EQ(list.scores[i], original_scores[label]) << "score of entry " << label << " left its move";
    out.push_back(label);
  }
  return out;
}

class Ordering : public ::testing::Test {
 protected:
  Engine engine;  // its records start without killers
};

TEST_F(Ordering, CaptureSortIsTheExchangeSortOverTheCaptureEntriesOnly) {
  struct Case {
    const char* name;
    std::vector<int32_t> scores;
    unsigned captures;
    std::vector<unsigned> expected;
  };
  const Case cases[] = {
      {"descending by score", {46, 9, 19}, 3, {0, 2, 1}},
      {"equal scores end as the exchanges leave them", {1, 1, 2}, 3, {2, 1, 0}},
      {"already sorted stays", {50, 40, 30}, 3, {0, 1, 2}},
      {"quiet entries keep generation order", {9, 46, 0, 99, -5}, 2, {1, 0, 2, 3, 4}},
      {"no captures, nothing moves", {7, 3, 9}, 0, {0, 1, 2}},
      {"promotion and en passant scores among captures", {5, 15, 49, 25, 12}, 5, {2, 3, 1, 4, 0}},
  };
  for (const Case& c : cases) {
    MoveList list = make_list(c.scores, c.captures);
    sort_captures(list);
    EXPECT_EQ(labels(list, c.scores), c.expected) << c.name;
  }
}

// The quiescence search runs the sort a pass at a time, just before it takes each capture: every
// pass must leave the entries before it alone and settle its own entry as the whole sort would.
TEST_F(Ordering, SortPassesOneAtATimeSettleTheEntriesOfTheWholeSort) {
  const std::vector<int32_t> lists[] = {
      {1, 1, 2},  {46, 9, 19, 46, 9}, {5, 15, 49, 25, 12, 49, 5}, {-6, 0, -6, 0, 3}, {7},
  };
  for (const std::vector<int32_t>& scores : lists) {
    const unsigned n = unsigned(scores.size());
    MoveList whole = make_list(scores, n);
    sort_captures(whole);
    MoveList lazy = make_list(scores, n);
    for (unsigned i = 0; i < n; ++i) {
      const MoveList before = lazy;
      sort_pass(lazy, i);
      for (unsigned k = 0; k < i; ++k) EXPECT_EQ(lazy.moves[k], before.moves[k]) << "pass " << i << " moved entry " << k;
      EXPECT_EQ(lazy.moves[i], whole.moves[i]) << "entry " << i << " of " << ::testing::PrintToString(scores);
      EXPECT_EQ(lazy.scores[i], whole.scores[i]);
    }
  }
}

TEST_F(Ordering, KillersArePulledToStartAndStartPlusOneShiftingTheEntriesBetween) {
  constexpr Move ABSENT = make_move_word(0, MOVE_QUIET, 40, 48, KNIGHT);  // in no list
  struct Case {
    const char* name;
    unsigned count;
    unsigned start;
    Move k1, k2;
    std::vector<unsigned> expected;
  };
  const Case cases[] = {
      {"no killers: unchanged", 6, 0, 0, 0, {0, 1, 2, 3, 4, 5}},
      {"no captures: killers to 0 and 1", 6, 0, labelled(4), labelled(2), {4, 2, 0, 1, 3, 5}},
      {"after the best capture: killers to 1 and 2", 6, 1, labelled(3), labelled(5), {0, 3, 5, 1, 2, 4}},
      {"killer_1 absent: killer_2 still goes to start + 1", 6, 0, ABSENT, labelled(4), {0, 4, 1, 2, 3, 5}},
      {"killer_1 zero: killer_2 still goes to start + 1", 6, 1, 0, labelled(5), {0, 1, 5, 2, 3, 4}},
      {"killer_2 at start is not looked for there", 6, 1, ABSENT, labelled(1), {0, 1, 2, 3, 4, 5}},
      {"killer_2 pushed to start + 1 by killer_1 stays", 6, 0, labelled(3), labelled(0), {3, 0, 1, 2, 4, 5}},
      {"killer_1 already at start", 6, 0, labelled(0), labelled(5), {0, 5, 1, 2, 3, 4}},
      {"killer_2 absent", 6, 0, labelled(5), ABSENT, {5, 0, 1, 2, 3, 4}},
      {"killer before start is not found", 6, 2, labelled(1), 0, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> scores;
    for (unsigned i = 0; i < c.count; ++i) scores.push_back(int32_t(100 + i));
    MoveList list = make_list(scores, 0);
    engine.search.killer_1[7] = c.k1;
    engine.search.killer_2[7] = c.k2;
    pull_killers(engine.search, list, 7, c.start);
    EXPECT_EQ(labels(list, scores), c.expected) << c.name;
  }
}

TEST_F(Ordering, KillersOfOtherPliesAreNotUsed) {
  const std::vector<int32_t> scores = {0, 0, 0, 0};
  MoveList list = make_list(scores, 0);
  engine.search.killer_1[3] = labelled(3);
  engine.search.killer_2[5] = labelled(2);
  pull_killers(engine.search, list, 4, 0);
  EXPECT_EQ(labels(list, scores), (std::vector<unsigned>{0, 1, 2, 3}));
}

TEST_F(Ordering, MoveToFrontPutsTheMoveFirstAndKeepsTheOthersInOrder) {
  struct Case {
    const char* name;
    Move move;
    std::vector<unsigned> expected;
    uint8_t status;
  };
  const Case cases[] = {
      {"found in the middle", labelled(3), {3, 0, 1, 2, 4}, 2},
      {"found last", labelled(4), {4, 0, 1, 2, 3}, 2},
      {"already first: nothing moves", labelled(0), {0, 1, 2, 3, 4}, 2},
      {"not in the list", make_move_word(0, MOVE_QUIET, 40, 48, KNIGHT), {0, 1, 2, 3, 4}, 1},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> scores = {30, 20, 10, -1, 77};
    MoveList list = make_list(scores, 3);
    uint8_t status = 0;
    move_to_front(list, c.move, status);
    EXPECT_EQ(labels(list, scores), c.expected) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

// The whole order of a node: hash move, best capture, killer_1, killer_2, the other captures,
// the other quiet moves.
TEST_F(Ordering, NodeOrderIsHashMoveThenBestCaptureThenKillersThenTheRest) {
  const std::vector<int32_t> scores = {9, 46, 19, 0, 0, 0, 0, 0};
  MoveList list = make_list(scores, 3);
  engine.search.killer_1[2] = labelled(6);
  engine.search.killer_2[2] = labelled(4);
  sort_captures(list);
  pull_killers(engine.search, list, 2, (list.capture_count > 0 && list.scores[0] >= 0) ? 1 : 0);
  EXPECT_EQ(labels(list, scores), (std::vector<unsigned>{1, 6, 4, 2, 0, 3, 5, 7}));
  uint8_t status = 0;
  move_to_front(list, labelled(7), status);  // a quiet hash move
  EXPECT_EQ(labels(list, scores), (std::vector<unsigned>{7, 1, 6, 4, 2, 0, 3, 5}));
}

TEST_F(Ordering, UpdateKillersKeepsTheNewestTwoDistinctCutoffMoves) {
  const Move A = labelled(1), B = labelled(2), C = labelled(3);
  struct Case {
    const char* name;
    Move k1, k2, cutoff;
    Move expect_k1, expect_k2;
  };
  const Case cases[] = {
      {"first killer of the ply", 0, 0, A, A, 0},
      {"the move that already is killer_1 changes nothing", A, B, A, A, B},
      {"a new move pushes killer_1 down", A, B, C, C, A},
      {"killer_2 cutting again becomes killer_1", A, B, B, B, A},
  };
  for (const Case& c : cases) {
    engine.search.killer_1[9] = c.k1;
    engine.search.killer_2[9] = c.k2;
    engine.search.killer_1[10] = engine.search.killer_2[10] = 0;
    update_killers(engine.search, 9, c.cutoff);
    EXPECT_EQ(engine.search.killer_1[9], c.expect_k1) << c.name;
    EXPECT_EQ(engine.search.killer_2[9], c.expect_k2) << c.name;
    EXPECT_EQ(engine.search.killer_1[10], 0u) << c.name;
    EXPECT_EQ(engine.search.killer_2[10], 0u) << c.name;
  }
}

}  // namespace
}  // namespace valmo
