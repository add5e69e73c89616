// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The alpha-beta node on small positions: what it returns at a stop request, at its horizon
// and without a legal move; that it gives the board back as found; how cutoffs feed the
// killers and the table; and the hash score probe of non-PV nodes.
#include <gtest/gtest.h>

#include <string>

#include "board/bitboard.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "board_fixture.h"
#include "hash/hash.h"
#include "search/records.h"
#include "search/search.h"
#include "search_fixture.h"

namespace valmo {
namespace {

constexpr int32_t INF = INFINITE_SCORE;

using testing::expect_same_board;
using testing::text_of;

// The search fixture, with moves found by their text and the table entry of a key.
class SearchNode : public testing::SearchTest {
 protected:
  // Returns the generator's own move word, so it can be compared whole with a killer or a table
  // entry. An unknown text records a failure and returns 0, and the calling test runs on.
  Move find_move(const char* text) {
    MoveList list;
    generate_all(list, board);
    for (unsigned i = 0; i < list.move_count; ++i)
      if (text_of(list.moves[i]) == text) return list.moves[i];
    ADD_FAILURE() << "no move " << text;
    return 0;
  }

  // Stores `text` as the position's table move so that the node tries it first.
  void make_hash_move(const char* text) {
    MoveList list;
    generate_all(list, board);
    for (unsigned i = 0; i < list.move_count; ++i)
      if (text_of(list.moves[i]) == text) {
        engine.table.save_best_hash_move(uint8_t(i), board.hash_key, list, 0, BOUND_EXACT, 0, 1);
        return;
      }
    ADD_FAILURE() << "no move " << text;
  }

  // Returns the slot the key maps to without comparing the lock, so an entry of another key would
  // come back as well. The reference is to the live table and shows later stores.
  const HashEntry& entry(uint64_t key) { return engine.table.p_hash_moves[key & engine.table.index_mask]; }
};

TEST_F(SearchNode, StopRequestReturnsZeroWithoutTouchingBoardCountersOrTable) {
  struct Case {
    const char* fen;
    bool white;
    uint8_t depth, ply, pv;
  };
  // The last two cases show that the stop request is looked at first: a node at its horizon would
  // otherwise count a poll step, and a PV node without a legal move would close its line at ply 2.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true, 5, 1, 1},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", false, 4, 2, 0},
      {"r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1", true, 3, 3, 0},  // at its horizon
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, 6, 2, 1},  // mated
  };
  for (const Case& c : cases) {
    setup(c.fen);
    SearchState& st = engine.search;
    st.stop_search = 1;
    st.nodes = 17;
    st.poll_count = 5;
    MoveList list;
    generate_all(list, board);
    engine.search.killer_1[c.ply] = list.moves[0];
    engine.search.pv_lines.best_line.length = 3;
    engine.search.pv_lines.best_line.score_move = 77;
    const Bitboard before = board;
    const Move killer = engine.search.killer_1[c.ply];
    EXPECT_EQ(search(c.white, -INF, INF, c.depth, c.ply, c.pv), 0) << c.fen;
    expect_same_board(before, board, c.fen);
    EXPECT_EQ(st.nodes, 17u) << c.fen;
    EXPECT_EQ(st.poll_count, 5u) << c.fen;
    EXPECT_EQ(st.stop_search, 1u) << c.fen;
    EXPECT_EQ(stored_entries(), 0u) << c.fen;
    EXPECT_EQ(engine.search.killer_1[c.ply], killer) << c.fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.length, 3u) << c.fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.score_move, 77) << c.fen;
  }
}

TEST_F(SearchNode, AtItsHorizonTheNodeReturnsTheQuiescenceScoreOfTheSameWindow) {
  struct Case {
    const char* fen;
    bool white;
    int32_t alpha, beta;
    uint8_t depth, ply, pv;
  };
  // Depth equals ply in all but one case. With depth 1 and ply 4 the node is already past its
  // limit and must still act as a horizon.
  const Case cases[] = {
      // White can win the queen on d5; black's reply matters only inside the window.
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", true, -INF, INF, 2, 2, 1},
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", true, 0, 1, 3, 3, 0},
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", true, -2000, -1999, 1, 4, 0},  // ply beyond depth
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", true, 5000, 5001, 2, 2, 0},
      {"4k3/8/3p4/4N3/8/8/8/4K3 b - - 0 1", false, -INF, INF, 1, 1, 1},
      {"4k3/8/3p4/4N3/8/8/8/4K3 b - - 0 1", false, 100, 101, 2, 2, 0},
      {"4k3/8/3p4/4N3/8/8/8/4K3 b - - 0 1", false, -5000, -4999, 2, 2, 0},
  };
  for (const Case& c : cases) {
    setup(c.fen);
    Bitboard copy = board;
    // Quiescence results depend on the window, since far outside it some captures are skipped and
    // the static score is moved by 160, and on the ply through mate scores. The reference call
    // therefore gets the same alpha, beta and ply, on a copy of the board.
    const int32_t expected = c.white ? quiescence_white(engine.search, copy, c.alpha, c.beta, c.ply, c.pv)
                                     : quiescence_black(engine.search, copy, c.alpha, c.beta, c.ply, c.pv);
    EXPECT_EQ(search(c.white, c.alpha, c.beta, c.depth, c.ply, c.pv), expected) << c.fen << " " << c.alpha;
    // The reference call used the same engine.search, so a count of one also shows that quiescence
    // itself adds no poll step.
    EXPECT_EQ(engine.search.poll_count, 1u) << "the horizon entry is counted";
    EXPECT_EQ(engine.search.nodes, 0u) << "quiescence moves are not counted";
    EXPECT_EQ(stored_entries(), 0u);
  }
}

TEST_F(SearchNode, WithoutLegalMoveTheNodeScoresMateByPlyOrStalemateAndStoresNothing) {
  struct Case {
    const char* name;
    const char* fen;
    bool white;
    uint8_t depth, ply, pv, in_check;
    int32_t expected;
  };
  // A mated white scores -1000000 + 1000 * ply, so ply 3 gives -997000; a mated black gets the
  // positive counterpart, 998000 at ply 2. A mate nearer the root thus weighs more. The caller
  // passes in_check, which is 1 for the mates and 0 for the stalemates.
  const Case cases[] = {
      {"white mated at ply 3", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, 5, 3, 0, 1,
       -1000000 + 3000},
      {"white mated at ply 1, PV node", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, 4, 1, 1,
       1, -1000000 + 1000},
      {"black mated at ply 2", "rnbqkbnr/ppppp2p/5p2/6pQ/3PP3/8/PPP2PPP/RNB1KBNR b KQkq - 1 3", false, 7, 2, 0, 1,
       1000000 - 2000},
      {"black mated at ply 5, PV node", "rnbqkbnr/ppppp2p/5p2/6pQ/3PP3/8/PPP2PPP/RNB1KBNR b KQkq - 1 3", false, 6, 5, 1,
       1, 1000000 - 5000},
      {"black stalemated, PV node", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, 4, 2, 1, 0, 0},
      {"white stalemated, PV node", "K7/8/1q6/8/8/8/8/7k w - - 0 1", true, 5, 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    setup(c.fen);
    engine.search.pv_lines.best_line.length = 9;
    engine.search.pv_lines.best_line.score_move = 123;
    EXPECT_EQ(search(c.white, -INF, INF, c.depth, c.ply, c.pv, c.in_check), c.expected) << c.name;
    EXPECT_EQ(stored_entries(), 0u) << c.name;
    // Moves that leave the own king attacked do not count as nodes.
    EXPECT_EQ(engine.search.nodes, 0u) << c.name;
    if (c.pv) {
      EXPECT_EQ(engine.search.pv_lines.best_line.length, c.ply) << c.name << ": the line closes at the node's ply";
      EXPECT_EQ(engine.search.pv_lines.best_line.score_move, c.expected) << c.name;
    } else {
      EXPECT_EQ(engine.search.pv_lines.best_line.length, 9u) << c.name << ": a non-PV node publishes nothing";
    }
  }
}

TEST_F(SearchNode, TheBoardAndItsKeyAreGivenBackAsFound) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",
      "8/P1k5/8/8/8/8/1p4K1/8 b - - 0 1",
      "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1",
  };
  for (const char* fen : fens) {
    for (const uint8_t pv : {uint8_t(1), uint8_t(0)}) {
      setup(fen);
      const Bitboard before = board;
      const bool white = board.colour_move == 1;
      // The one-point window of the non-PV run allows the null move and late-move reduction, which
      // a PV node does not use, so giving the board back is checked on those ways too.
      const int32_t alpha = pv ? -INF : -30, beta = pv ? INF : -29;
      search(white, alpha, beta, 5, 1, pv);
      expect_same_board(before, board, fen);
      Bitboard fresh = board;
      // Recomputing on a copy keeps board.hash_key as the search left it, so a key that no longer
      // fits the pieces is noticed.
      compute_hash_key(fresh);
      EXPECT_EQ(board.hash_key, fresh.hash_key) << fen;
      if (pv) {
        EXPECT_GT(engine.search.nodes, 0u) << fen;  // a non-PV node may pass instead
      }
    }
  }
}

// The move stored in the table is tried first; with a window every score beats, it cuts off
// at once, so the node's killers show what that kind of cutoff does.
TEST_F(SearchNode, CutoffsUpdateKillersExceptForPlainCaptures) {
  struct Case {
    const char* fen;
    const char* move;
    bool becomes_killer;
  };
  const char* white_fen = "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1";
  const char* black_fen = "r3k2r/8/8/8/3Pp3/8/1p6/R3K2R b KQkq d3 0 1";
  const Case cases[] = {
      {white_fen, "a1a8", false},  // rook takes rook
      {white_fen, "e5d6", true},   // en passant
      {white_fen, "b7b8q", true},
      {white_fen, "b7b8n", true},
      {white_fen, "b7a8q", true},  // promotion with capture
      {white_fen, "e1g1", true},
      {white_fen, "e1c1", true},
      {white_fen, "e1d2", true},
      {black_fen, "a8a1", false},
      {black_fen, "e4d3", true},
      {black_fen, "b2b1r", true},
      {black_fen, "b2a1q", true},
      {black_fen, "e8g8", true},
      {black_fen, "a8a5", true},
  };
  const uint8_t ply = 2;
  for (const Case& c : cases) {
    setup(c.fen);
    const bool white = board.colour_move == 1;
    const Move move = find_move(c.move);
    const Move older = make_move_word(0, MOVE_QUIET, 40, 48, KNIGHT);  // a killer from elsewhere
    engine.search.killer_1[ply] = older;
    make_hash_move(c.move);
    // A PV node is used because neither a table score nor static pruning answers it before a move
    // is made. White's beta of -800000 lies above scores such as -997000, where white is mated,
    // but below ordinary ones, so the first move reaches it; black's alpha of 800000 mirrors this.
    // Depth ply + 1 leaves one ply, the score_depth of 1 checked below.
    const int32_t v = white ? search(true, -800001, -800000, ply + 1, ply, 1) : search(false, 800000, 800001, ply + 1, ply, 1);
    EXPECT_TRUE(white ? v >= -800000 : v <= 800000) << c.move << " must cut off";
    if (c.becomes_killer) {
      // The new killer takes the first slot and pushes the older one into the second. A plain
      // capture leaves both alone, so the second slot keeps its 0.
      EXPECT_EQ(engine.search.killer_1[ply], move) << c.move;
      EXPECT_EQ(engine.search.killer_2[ply], older) << c.move;
    } else {
      EXPECT_EQ(engine.search.killer_1[ply], older) << c.move;
      EXPECT_EQ(engine.search.killer_2[ply], 0u) << c.move;
    }
    // The board is restored by now, so its key still finds the node's entry. make_hash_move had
    // put a BOUND_EXACT entry there, which the cutoff result has to replace.
    const HashEntry& e = entry(board.hash_key);
    EXPECT_EQ(e.move, move) << c.move;
    EXPECT_EQ(e.bound, BOUND_CUT) << c.move;
    EXPECT_EQ(e.score, v) << c.move;
    EXPECT_EQ(e.score_depth, 1u) << c.move;
  }
}

TEST_F(SearchNode, NonPvNodesTakeAStoredScoreEvenOutsideTheWindowPvNodesDoNot) {
  struct Case {
    bool white;
    uint8_t bound;
    int32_t stored, alpha, beta;
    uint8_t pv;
    bool hit;
  };
  // A hit returns the stored score as it is, not clamped: 12345 for a window of 0 to 1. A cutoff
  // means at least beta for white but at most alpha for black, so BOUND_CUT goes with 12345 for
  // one and -12345 for the other.
  const Case cases[] = {
      {true, BOUND_CUT, 12345, 0, 1, 0, true},
      {true, BOUND_ALL, -12345, 0, 1, 0, true},
      {true, BOUND_CUT, 12345, -INF, INF, 1, false},
      {false, BOUND_CUT, -12345, 0, 1, 0, true},
      {false, BOUND_ALL, 12345, 0, 1, 0, true},
      {false, BOUND_CUT, -12345, -INF, INF, 1, false},
  };
  for (const Case& c : cases) {
    setup(c.white ? "4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1" : "4k3/pppp4/8/8/8/8/PPPP4/4K3 b - - 0 1");
    const uint64_t key = board.hash_key;
    // The score is stored for depth 20 while depth 4 at ply 1 needs only 3, so a lack of depth
    // cannot be why the PV nodes pass it over.
    engine.table.save_hash_score(uint32_t(key >> 32), c.stored, c.bound, 20, key & engine.table.index_mask);
    const int32_t v = search(c.white, c.alpha, c.beta, 4, 1, c.pv, 0, 1);
    if (c.hit) {
      EXPECT_EQ(v, c.stored);
      EXPECT_EQ(engine.search.nodes, 0u);
    } else {
      EXPECT_NE(v, c.stored);
      EXPECT_GT(engine.search.nodes, 0u);
    }
  }
}

}  // namespace
}  // namespace valmo
