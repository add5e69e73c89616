// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The transposition table as a class: its sizes, the score probes of both sides, the two
// replacement rules with their ages, the move probe's reordering, clearing, and the fatal
// lines of a table that has no entry array.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_session.h"
#include "hash/hash.h"

namespace valmo {
namespace {

using testing::ExitCatcher;
using testing::OutputCapture;
using testing::ProgramEnded;

constexpr uint64_t SLOT = 1234;

// A key of the given check value that falls into SLOT of the 1 MB table.
constexpr uint64_t key_of(uint32_t lock) { return (uint64_t(lock) << 32) | SLOT; }

Move labelled(unsigned label) { return make_move_word(0, MOVE_QUIET, label, label + 8, PAWN); }

MoveList list_of(const std::vector<unsigned>& labels) {
  MoveList list{};
  for (unsigned i = 0; i < labels.size(); ++i) {
    list.moves[i] = labelled(labels[i]);
    list.scores[i] = int32_t(10 * labels[i] + 1);
  }
  list.move_count = uint8_t(labels.size());
  return list;
}

class HashTable : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { table.free_hash(); }

  // A new zero-filled 1 MB array, as "uci" leaves it.
  void fresh() {
    table.init_hash();
    table.clear_hash();
    table.age = 0;
  }

  // Stores the first move of `list` with the given remaining depth.
  void store(uint64_t key, const MoveList& list, int32_t score, uint8_t bound, uint8_t remaining) {
    table.save_best_hash_move(0, key, list, score, bound, 3, uint8_t(3 + remaining));
  }
  // The stored score of the key whatever its bound, or NO_SCORE when the key owns no score.
  int32_t any_score(uint64_t key) {
    const HashEntry& e = table.p_hash_moves[key & table.index_mask];
    return e.score_lock == uint32_t(key >> 32) ? e.score : NO_SCORE;
  }
  // Whether the move probe of the key finds `move`.
  bool finds_move(uint64_t key, Move move) {
    MoveList list{};
    list.moves[0] = labelled(40);
    list.moves[1] = move;
    list.move_count = 2;
    uint8_t status = 0;
    table.look_hash_move(list, key, 0, status);
    return status == 2 && list.moves[0] == move;
  }

  Hash table;
};

TEST(HashSize, EntriesAreTheLargestPowerOfTwoThatFits) {
  struct Case {
    unsigned megabytes;
    uint64_t entries;
  };
  const Case cases[] = {
      {1, 32768},     {2, 65536},       {3, 131072},      {4, 131072},      {16, 524288},
      {64, 2097152},  {512, 16777216},  {1000, 33554432}, {1024, 33554432},
  };
  for (const Case& c : cases) EXPECT_EQ(Hash::entries_for(c.megabytes), c.entries) << c.megabytes << " MB";
}

// White treats a cut score as a lower bound and any other as an upper bound; black the
// reverse. An exact score is therefore used on one side of the window only, and scores come
// back exactly as stored, mate scores included, once the stored depth is deep enough.
TEST_F(HashTable, ScoreProbesFollowBoundAndSide) {
  struct Case {
    const char* what;
    uint8_t bound;
    int32_t score;
    uint8_t stored_depth, probe_depth;  // remaining depths
    int32_t alpha, beta;
    int32_t white, black;
  };
  const Case cases[] = {
      {"cut at beta", BOUND_CUT, 50, 5, 5, -100, 50, 50, NO_SCORE},
      {"cut below beta", BOUND_CUT, 50, 5, 5, 50, 51, NO_SCORE, 50},
      {"cut at beta, above alpha", BOUND_CUT, 50, 5, 5, 49, 50, 50, NO_SCORE},
      {"exact at alpha", BOUND_EXACT, 50, 5, 5, 50, 100, NO_SCORE, NO_SCORE},
      {"exact below alpha", BOUND_EXACT, 50, 5, 5, 51, 100, 50, NO_SCORE},
      {"exact above beta", BOUND_EXACT, 50, 5, 5, -100, 49, NO_SCORE, 50},
      {"exact at beta", BOUND_EXACT, 50, 5, 5, -100, 50, NO_SCORE, NO_SCORE},
      {"all below alpha", BOUND_ALL, 50, 5, 5, 51, 100, 50, NO_SCORE},
      {"all above beta", BOUND_ALL, 50, 5, 5, -100, 49, NO_SCORE, 50},
      {"stored shallower", BOUND_CUT, 50, 4, 5, 50, 50, NO_SCORE, NO_SCORE},
      {"stored as deep", BOUND_CUT, 50, 5, 5, 50, 50, 50, 50},
      {"stored deeper", BOUND_CUT, 50, 9, 5, 50, 50, 50, 50},
      {"depth 0", BOUND_CUT, 50, 0, 0, 50, 50, 50, 50},
      {"white mate, cut", BOUND_CUT, 997000, 5, 2, -100, 500, 997000, NO_SCORE},
      {"black mate, cut", BOUND_CUT, -996000, 5, 2, -500, 100, NO_SCORE, -996000},
      {"mate, exact", BOUND_EXACT, 995000, 5, 2, 999999, 999999, 995000, NO_SCORE},
  };
  const MoveList list = list_of({1});
  for (const Case& c : cases) {
    fresh();
    const uint64_t key = key_of(0xC0FFEE);
    // Stored at ply 3, probed at ply 7: the ply changes nothing but the remaining depth.
    table.save_best_hash_move(0, key, list, c.score, c.bound, 3, uint8_t(3 + c.stored_depth));
    const uint8_t probe_depth = uint8_t(7 + c.probe_depth);
    EXPECT_EQ(table.look_hash_score_white(key, 7, probe_depth, c.alpha, c.beta), c.white) << c.what;
    EXPECT_EQ(table.look_hash_score_black(key, 7, probe_depth, c.alpha, c.beta), c.black) << c.what;
    // Another position in the same slot finds nothing.
    const uint64_t other = key_of(0xC0FFEF);
    EXPECT_EQ(table.look_hash_score_white(other, 7, probe_depth, c.alpha, c.beta), NO_SCORE) << c.what;
    EXPECT_EQ(table.look_hash_score_black(other, 7, probe_depth, c.alpha, c.beta), NO_SCORE) << c.what;
  }
}

// A second store into an occupied slot. The move half yields to any store of another age and
// to an equal or deeper one; the score half yields to an equal or deeper store, and to any
// store once it is two generations old, counted as plain numbers across the wrap to 1.
TEST_F(HashTable, ReplacementRulesOfBothHalves) {
  struct Case {
    uint8_t first_age, first_depth;
    uint8_t second_age, second_depth;
    bool move_replaced, score_replaced;
  };
  const Case cases[] = {
      {3, 5, 3, 4, false, false},   {3, 5, 3, 5, true, true},     {3, 5, 3, 6, true, true},
      {3, 5, 4, 0, true, false},    {3, 5, 5, 0, true, true},     {3, 5, 5, 4, true, true},
      {5, 5, 3, 0, true, false},    {0, 5, 1, 0, true, false},    {0, 5, 2, 0, true, true},
      {251, 5, 1, 0, true, false},  {250, 5, 1, 0, true, false},  {251, 5, 251, 4, false, false},
      {250, 5, 251, 0, true, false}, {249, 5, 251, 0, true, true},
  };
  const uint64_t first = key_of(0xAAAA), second = key_of(0xBBBB);
  const MoveList first_list = list_of({1}), second_list = list_of({2});
  for (const Case& c : cases) {
    fresh();
    const std::string where = "age " + std::to_string(c.first_age) + " depth " + std::to_string(c.first_depth) +
                              " then age " + std::to_string(c.second_age) + " depth " +
                              std::to_string(c.second_depth);
    table.age = c.first_age;
    store(first, first_list, 111, BOUND_CUT, c.first_depth);
    table.age = c.second_age;
    store(second, second_list, 222, BOUND_ALL, c.second_depth);

    EXPECT_EQ(finds_move(second, labelled(2)), c.move_replaced) << where;
    EXPECT_EQ(finds_move(first, labelled(1)), !c.move_replaced) << where;
    EXPECT_EQ(any_score(second), c.score_replaced ? 222 : NO_SCORE) << where;
    EXPECT_EQ(any_score(first), c.score_replaced ? NO_SCORE : 111) << where;
    const HashEntry& e = table.p_hash_moves[SLOT];
    EXPECT_EQ(e.move_age, c.move_replaced ? c.second_age : c.first_age) << where;
    EXPECT_EQ(e.move_depth, c.move_replaced ? c.second_depth : c.first_depth) << where;
    EXPECT_EQ(e.score_age, c.score_replaced ? c.second_age : c.first_age) << where;
    EXPECT_EQ(e.score_depth, c.score_replaced ? c.second_depth : c.first_depth) << where;
    EXPECT_EQ(e.bound, c.score_replaced ? BOUND_ALL : BOUND_CUT) << where;
  }
}

// The stored move goes to the front and everything before it moves up one place, scores
// travelling with their moves. A move that is not among the first move_count entries is
// reported with status 1; a slot owned by another position leaves the status alone.
TEST_F(HashTable, MoveProbeMovesTheStoredMoveToTheFront) {
  struct Case {
    const char* what;
    unsigned stored;       // label of the stored move
    bool same_position;    // stored under the probed key, or under another key in the slot
    unsigned move_count;   // entries of the probed list that count
    std::vector<unsigned> order;
    uint8_t status;        // the probe starts from 9
  };
  const Case cases[] = {
      {"middle", 3, true, 5, {3, 0, 1, 2, 4}, 2},
      {"first", 0, true, 5, {0, 1, 2, 3, 4}, 2},
      {"last", 4, true, 5, {4, 0, 1, 2, 3}, 2},
      {"not in list", 7, true, 5, {0, 1, 2, 3, 4}, 1},
      {"beyond move_count", 4, true, 4, {0, 1, 2, 3}, 1},
      {"other position", 3, false, 5, {0, 1, 2, 3, 4}, 9},
  };
  for (const Case& c : cases) {
    fresh();
    const uint64_t key = key_of(0x1234);
    store(c.same_position ? key : key_of(0x4321), list_of({c.stored}), 0, BOUND_ALL, 3);
    MoveList list = list_of({0, 1, 2, 3, 4});
    list.move_count = uint8_t(c.move_count);
    uint8_t status = 9;
    table.look_hash_move(list, key, 17, status);
    EXPECT_EQ(status, c.status) << c.what;
    for (unsigned i = 0; i < c.order.size(); ++i) {
      EXPECT_EQ(list.moves[i], labelled(c.order[i])) << c.what << " entry " << i;
      EXPECT_EQ(list.scores[i], int32_t(10 * c.order[i] + 1)) << c.what << " score of entry " << i;
    }
  }
}

// Clearing empties both halves of every slot, however they were written, and keeps the age.
TEST_F(HashTable, ClearEmptiesEverySlot) {
  struct Case {
    const char* what;
    std::function<void(Hash&)> fill;
  };
  const MoveList list = list_of({5});
  const Case cases[] = {
      {"stores of the search",
       [&](Hash& h) {
         for (uint32_t lock = 1; lock <= 3; ++lock)
           for (uint64_t slot : {uint64_t(0), SLOT, h.index_mask})
             h.save_best_hash_move(0, (uint64_t(lock) << 32) | slot, list, 40, BOUND_CUT, 0, 6);
       }},
      {"score half written on its own",
       [](Hash& h) {
         h.save_hash_score(7, 40, BOUND_CUT, 6, 0);
         h.save_hash_score(7, 40, BOUND_CUT, 6, SLOT);
         h.save_hash_score(7, 40, BOUND_CUT, 6, h.index_mask);
       }},
  };
  for (const Case& c : cases) {
    fresh();
    table.age = 17;
    c.fill(table);
    table.clear_hash();
    EXPECT_EQ(table.age, 17) << c.what;
    for (uint64_t i = 0; i <= table.index_mask; ++i) {
      ASSERT_EQ(table.p_hash_moves[i].move_lock, 0u) << c.what << " slot " << i;
      ASSERT_EQ(table.p_hash_moves[i].score_lock, 0u) << c.what << " slot " << i;
    }
    for (uint32_t lock : {1u, 3u, 7u}) {
      const uint64_t key = (uint64_t(lock) << 32) | SLOT;
      EXPECT_EQ(table.look_hash_score_white(key, 0, 0, 1000, -1000), NO_SCORE) << c.what;
      EXPECT_EQ(table.look_hash_score_black(key, 0, 0, 1000, -1000), NO_SCORE) << c.what;
      EXPECT_FALSE(finds_move(key, labelled(5))) << c.what;
    }
  }
}

// hashfull: the per mille of the first 1000 slots holding a half stored by the current search.
TEST_F(HashTable, HashfullCountsTheFirstThousandSlotsOfThisSearch) {
  struct Case {
    const char* what;
    std::function<void(Hash&)> fill;
    unsigned expected;
  };
  const MoveList list = list_of({5});
  // Both halves into `count` slots from `first` on, by the current search.
  auto stores = [&](uint64_t first, uint64_t count) {
    return [=, &list](Hash& h) {
      for (uint64_t slot = first; slot < first + count; ++slot)
        h.save_best_hash_move(0, (uint64_t(9) << 32) | slot, list, 40, BOUND_CUT, 0, 6);
    };
  };
  const Case cases[] = {
      {"an empty table", [](Hash&) {}, 0},
      {"a filled table", stores(0, 32768), 1000},
      {"every other slot of the sample", [&](Hash& h) {
         for (uint64_t slot = 0; slot < 1000; slot += 2)
           h.save_best_hash_move(0, (uint64_t(9) << 32) | slot, list, 40, BOUND_CUT, 0, 6);
       }, 500},
      {"slots beyond the sample", stores(1000, 5000), 0},
      {"one slot in ten by scores alone", [](Hash& h) {
         for (uint64_t slot = 0; slot < 1000; slot += 10) h.save_hash_score(9, 40, BOUND_ALL, 6, slot);
       }, 100},
      {"a filled table of the search before", [&](Hash& h) {
         stores(0, 32768)(h);
         h.new_search_hash();
       }, 0},
      {"the search before and this one", [&](Hash& h) {
         stores(0, 600)(h);
         h.new_search_hash();
         stores(300, 500)(h);
       }, 500},
      {"a filled table cleared", [&](Hash& h) {
         stores(0, 32768)(h);
         h.clear_hash();
       }, 0},
  };
  for (const Case& c : cases) {
    fresh();
    table.new_search_hash();
    c.fill(table);
    EXPECT_EQ(table.hashfull(), c.expected) << c.what;
  }
  table.free_hash();
  EXPECT_EQ(table.hashfull(), 0u) << "no table";
}

TEST(HashAge, SearchesCountFrom1To251ThenStartAgainAt1) {
  Hash h;
  for (unsigned expected = 1; expected <= 251; ++expected) {
    h.new_search_hash();
    ASSERT_EQ(h.age, expected);
  }
  h.new_search_hash();
  EXPECT_EQ(h.age, 1);
}

// Every method that needs the entry array ends the program with its own line when there is
// none, and a resize finds nothing to release.
TEST(HashWithoutArray, EndsTheProgramWithItsLine) {
  struct Case {
    const char* method;
    std::function<void(Hash&)> call;
    std::string line;
  };
  const MoveList list = list_of({1, 2});
  const Case cases[] = {
      {"look_hash_move",
       [&](Hash& h) {
         MoveList l = list;
         uint8_t status = 0;
         h.look_hash_move(l, 99, 1, status);
       },
       "Hash::look_hash_move  p_hash_moves == NULL \n"},
      {"look_hash_score_white", [](Hash& h) { h.look_hash_score_white(99, 1, 3, -10, 10); },
       "Hash::look_hash_score_white  p_hash_moves == NULL \n"},
      {"look_hash_score_black", [](Hash& h) { h.look_hash_score_black(99, 1, 3, -10, 10); },
       "Hash::look_hash_score_black  p_hash_moves == NULL \n"},
      {"save_best_hash_move", [&](Hash& h) { h.save_best_hash_move(1, 99, list, 5, BOUND_EXACT, 1, 3); },
       "Hash::save_best_hash_move  p_hash_moves == NULL \n"},
      {"save_hash_score", [](Hash& h) { h.save_hash_score(0, 5, BOUND_EXACT, 2, 99); },
       "Hash::save_hash_score  p_hash_moves == NULL \n"},
      {"resize_hash", [](Hash& h) { h.resize_hash(5); },
       // Windows-1251 for "nothing to release", then a blank.
       "\xEE\xF1\xE2\xEE\xE1\xEE\xE6\xE4\xE0\xF2\xFC\x20\xED\xE5\xF7\xE5\xE3\xEE\x20\n"},
  };
  for (const Case& c : cases) {
    Hash h;
    OutputCapture capture;
    ExitCatcher catcher;
    int status = -1;
    try {
      c.call(h);
    } catch (const ProgramEnded& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 1) << c.method;
    EXPECT_EQ(capture.take(), c.line) << c.method;
  }
}

// Clearing and releasing a table that has no array are harmless.
TEST(HashWithoutArray, ClearAndFreeDoNothing) {
  Hash h;
  h.clear_hash();
  h.free_hash();
  EXPECT_EQ(h.p_hash_moves, nullptr);
}

}  // namespace
}  // namespace valmo
