// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The reply a bestmove line names for pondering: the line's second move, else the table's move
// for the position after the move played, and nothing when that reply is not legal there.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/legal_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "board_fixture.h"
#include "deepening/iterative_deepening.h"
#include "hash/hash.h"

namespace valmo {
namespace {

// The generated move of that text on this board (legal or not), 0 when none has it.
Move listed(const Bitboard& b, const std::string& text) {
  MoveList list;
  generate_all(list, b);
  for (unsigned i = 0; i < list.move_count; ++i)
    if (testing::text_of(list.moves[i]) == text) return list.moves[i];
  return 0;
}

// Plays a generated move whether or not it leaves the king attacked: the test's lines and
// table moves may be illegal on purpose.
void force(Bitboard& b, Move m) {
  MoveUndo undo;
  if (b.colour_move) make_move<WHITE>(b, m, undo);
  else make_move<BLACK>(b, m, undo);
}

class PonderReply : public ::testing::Test {
 protected:
  void SetUp() override { hash_table.init_hash(); }
  void TearDown() override { hash_table.free_hash(); }
};

TEST_F(PonderReply, TheLinesReplyOrTheTablesWhenLegalAfterThePlayedMove) {
  struct Case {
    const char* name;
    const char* fen;
    const char* played;
    const char* line;   // the line the search reports, blank-separated
    const char* table;  // the table's move for the position after `played` ("": none)
    const char* reply;  // "": no ponder move
  };
  const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  // After Ke2 the rook on g1 covers g8: Kg8 is generated for black but not legal.
  const char* const ROOK_ON_G = "7k/8/8/8/8/8/8/4K1R1 w - - 0 1";
  const Case cases[] = {
      {"the line's second move", START, "e2e4", "e2e4 e7e5 g1f3", "c7c5", "e7e5"},
      {"a line of one move: the table's move", START, "e2e4", "e2e4", "c7c5", "c7c5"},
      {"a line of another move: the table's move", START, "e2e4", "d2d4 d7d5", "g8f6", "g8f6"},
      {"a line of one move and nothing stored", START, "e2e4", "e2e4", "", ""},
      {"a black move's reply", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "c7c5",
       "c7c5 g1f3", "", "g1f3"},
      {"the line's reply leaves its king attacked", ROOK_ON_G, "e1e2", "e1e2 h8g8", "h8h7", ""},
      {"the table's reply leaves its king attacked", ROOK_ON_G, "e1e2", "e1e2", "h8g8", ""},
      {"a promotion as the reply", "8/8/8/8/8/8/p6k/4K3 w - - 0 1", "e1f2", "e1f2 a2a1q", "", "a2a1q"},
      {"a mating move has no reply", "7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1a8", "a1a8", "h8g8", ""},
      {"a played move that is not legal has no reply", "7k/8/8/8/8/8/6r1/4K3 w - - 0 1", "e1e2", "e1e2 h8h7", "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hash_table.clear_hash();
    const Bitboard root = testing::board_from_fen(c.fen);
    const Move played = listed(root, c.played);
    ASSERT_NE(played, 0u);

    PvLine line{};
    Bitboard walk = root;
    std::istringstream words(c.line);
    for (std::string text; words >> text;) {
      const Move m = listed(walk, text);
      ASSERT_NE(m, 0u) << text;
      line.moves[line.length++] = m;
      force(walk, m);
    }

    Bitboard after = root;
    force(after, played);
    if (*c.table) {
      compute_hash_key(after);
      MoveList list;
      generate_all(list, after);
      unsigned i = 0;
      while (i < list.move_count && testing::text_of(list.moves[i]) != c.table) ++i;
      ASSERT_LT(i, list.move_count) << c.table;
      hash_table.save_best_hash_move(uint8_t(i), after.hash_key, list, 0, BOUND_EXACT, 0, 4);
    }

    const Bitboard before = root;
    const Move reply = ponder_reply(root, played, line);
    EXPECT_EQ(reply == 0 ? std::string() : testing::text_of(reply), c.reply);
    EXPECT_TRUE(testing::differences(before, root).empty());
  }
}

}  // namespace
}  // namespace valmo
