// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Repetition: plies 1 to 3 are compared with the game before the root, deeper plies with the
// search path, always at even distances of four or more. Game histories come from real
// "position ... moves" lines and search paths from real moves played from the root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/zobrist.h"
#include "hash/hash.h"
#include "search/records.h"
#include "search/repetition.h"
#include "search/search.h"
#include "search_fixture.h"
#include "uci/position.h"

namespace valmo {
namespace {

// Plays a game through a real position line and then a search path on the same board, which leaves
// game_key filled up to the root and path_key from the root down. Tests read that history, ask
// is_repetition about it or enter a search node at the last ply of the path.
class Repetition : public testing::EngineTest {
 protected:
  // Sets up the game, then plays the path from its root on the board, writing the key of the
  // position at each ply into path_key as the search does.
  void play(const std::string& position, const std::vector<const char*>& path) {
    send(position);
    compute_material(board);
    testing::fill_path_keys(board.hash_key);
    for (size_t p = 0; p < path.size(); ++p) {
      const char* m = path[p];
      // The move is handed over with a leading space and a terminator. Only four characters are
      // copied, so the fifth one of a promotion would be lost.
      const char text[6] = {' ', m[0], m[1], m[2], m[3], 0};
      ASSERT_TRUE(apply_move_text(board, text)) << m;
      // The key has to be recomputed before it is copied. Ply 0 is the root, so the key after the
      // first path move belongs in path_key[1].
      compute_hash_key(board);
      search_state.key_history.path_key[p + 1] = board.hash_key;
    }
    ASSERT_EQ(output.take(), "") << position;
  }
};

TEST_F(Repetition, PositionsRepeatAtEvenDistancesOfFourOrMoreInTheGameOrOnThePath) {
  // NONE keeps the keys the real moves gave. GAME and PATH overwrite the key at the tested ply
  // with an earlier one, so a case can test a chosen distance without moves that produce it.
  enum Override { NONE, GAME, PATH };
  struct Case {
    const char* name;
    const char* position;
    std::vector<const char*> path;
    uint8_t ply;
    Override override_with;  // path_key[ply] = game_key[index] or path_key[index]
    unsigned index;
    bool expected;
  };
  // Both round trips take three moves, a1-a3-a2-a1 and e8-d8-d7-e8, so the root comes back at ply
  // 6 and nothing repeats after four plies.
  const char* rooks = "position fen 4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
  // The distance to a game entry is game_key_last + ply - index. With three game moves, ply 1 is 3
  // + 1 - 2 = 2 plies from index 2, which is no repetition, but 4 plies from index 0, which is
  // one. From ply 4 on the game is not consulted: after two game moves, ply 4 is 6 plies from
  // index 0 and still expects false.
  const Case cases[] = {
      {"the root move returns to the game position after g1f3", "position startpos moves g1f3 g8f6 f3g1 f6g8",
       {"g1f3"}, 1, NONE, 0, true},
      {"the knights' round trip inside the search returns to the root at ply 4", "position startpos",
       {"g1f3", "g8f6", "f3g1", "f6g8"}, 4, NONE, 0, true},
      {"ply 3 meets the game position four plies back", "position startpos moves g1f3", {"g8f6", "f3g1", "f6g8"}, 3,
       NONE, 0, true},
      {"ply 2 meets the game position four plies back", "position startpos moves g1f3 g8f6", {"f3g1", "f6g8"}, 2, NONE,
       0, true},
      {"ply 3 without game moves: fewer than four positions", "position startpos", {"g1f3", "g8f6", "f3g1"}, 3, NONE, 0,
       false},
      {"ply 2 with one game move: nothing is compared", "position startpos moves g1f3", {"g8f6", "f3g1"}, 2, GAME, 1,
       false},
      {"two plies back in the game is never compared", "position startpos moves g1f3 g8f6 f3g1", {"f6g8"}, 1, GAME, 2,
       false},
      {"four plies back in the game", "position startpos moves g1f3 g8f6 f3g1", {"f6g8"}, 1, GAME, 0, true},
      {"six plies back in the game", "position startpos moves g1f3 g8f6 f3g1 f6g8 b1c3", {"g8f6"}, 1, GAME, 0, true},
      {"ply 5 equal to a game position is not recognised", "position startpos moves g1f3 g8f6 f3g1 f6g8",
       {"b1c3", "b8c6", "c3b1", "c6b8", "g1f3"}, 5, NONE, 0, false},
      {"ply 4 is not compared with the game", "position startpos moves g1f3 g8f6", {"f3g1", "b8c6", "g1f3", "c6b8"}, 4,
       GAME, 0, false},
      {"ply 6 meets the root six plies back", rooks, {"a1a3", "e8d8", "a3a2", "d8d7", "a2a1", "d7e8"}, 6, NONE, 0, true},
      {"two plies back on the path is never compared", rooks, {"a1a3", "e8d8", "a3a2", "d8d7", "a2a1", "d7e8"}, 6, PATH,
       4, false},
      {"four plies back on the path", rooks, {"a1a3", "e8d8", "a3a2", "d8d7", "a2a1"}, 5, PATH, 1, true},
  };
  for (const Case& c : cases) {
    play(c.position, c.path);
    // The override has to follow play, which writes path_key[ply] itself.
    if (c.override_with == GAME) search_state.key_history.path_key[c.ply] = search_state.key_history.game_key[c.index];
    if (c.override_with == PATH) search_state.key_history.path_key[c.ply] = search_state.key_history.path_key[c.index];
    EXPECT_EQ(is_repetition(search_state.key_history, c.ply), c.expected) << c.name;
  }
}

TEST_F(Repetition, TheGameHistoryIsTheReplayedPositions) {
  play("position startpos moves g1f3 g8f6 f3g1 f6g8", {});
  EXPECT_EQ(search_state.key_history.game_key_last, 4u);
  EXPECT_EQ(search_state.key_history.game_key[4], search_state.key_history.game_key[0]);
  // Black is to move in both positions, but at index 1 only the white knight is out and at index 3
  // only the black one, so the keys must differ.
  EXPECT_NE(search_state.key_history.game_key[3], search_state.key_history.game_key[1]);
  EXPECT_EQ(search_state.key_history.game_key[5], 5u) << "entries past the root hold their index";
}

// A repeated position scores 0 at once: whatever the material, whatever the table holds, and
// a PV node closes its line there.
TEST_F(Repetition, ASearchNodeOnARepetitionReturnsZeroBeforeTheTableAndStoresNothing) {
  struct Case {
    const char* position;
    std::vector<const char*> path;
    uint8_t pv;
  };
  // Both kings step aside and back, so ply 4 is the root position again, with the side to move a
  // queen ahead.
  const Case cases[] = {
      {"position fen 4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", {"e1d1", "e8d8", "d1e1", "d8e8"}, 0},
      {"position fen 4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", {"e1d1", "e8d8", "d1e1", "d8e8"}, 1},
      {"position fen q3k3/8/8/8/8/8/8/4K3 b - - 0 1", {"e8d8", "e1d1", "d8e8", "d1e1"}, 0},
      {"position fen q3k3/8/8/8/8/8/8/4K3 b - - 0 1", {"e8d8", "e1d1", "d8e8", "d1e1"}, 1},
  };
  for (const Case& c : cases) {
    play(c.position, c.path);
    const uint64_t key = board.hash_key;
    const bool white = board.colour_move == 1;
    // The table claims a decisive result for this very position.
    hash_table.save_hash_score(uint32_t(key >> 32), white ? 5000 : -5000, BOUND_CUT, 50, key & hash_table.index_mask);
    for (unsigned i = 0; i < 4; ++i) search_state.pv_lines.current_line.moves[i] = 100 + i;
    SearchState& st = search_state;
    st.stop_search = 0;
    st.nodes = 0;
    st.poll_count = 0;
    st.null_move_on = 1;
    const int32_t alpha = c.pv ? -INFINITE_SCORE : 0, beta = c.pv ? INFINITE_SCORE : 1;
    // Ply 4 matches the four moves played, so path_key[4] is this position. Depth 8 leaves four
    // plies, fewer than the 50 of the stored score, so the entry is not too shallow to be used.
    const Node node{8, 4, MOVE_QUIET, c.pv != 0, false, false};
    const int32_t v = white ? search_white(st, board, alpha, beta, node) : search_black(st, board, alpha, beta, node);
    EXPECT_EQ(v, 0) << c.position;
    EXPECT_EQ(st.nodes, 0u);
    const HashEntry& e = hash_table.p_hash_moves[key & hash_table.index_mask];
    EXPECT_EQ(e.move_lock, 0u) << "nothing stored";
    EXPECT_EQ(e.score, white ? 5000 : -5000);
    if (c.pv) {
      EXPECT_EQ(search_state.pv_lines.best_line.length, 4u);
      EXPECT_EQ(search_state.pv_lines.best_line.score_move, 0);
      for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(search_state.pv_lines.best_line.moves[i], 100 + i);
    }
  }
}

}  // namespace
}  // namespace valmo
