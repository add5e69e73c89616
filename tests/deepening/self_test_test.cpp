// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The consistency checks around a search: each message of the board comparison and of the
// driver's checks on damaged inputs, silence on correct searches, and the trace file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "board/movegen.h"
#include "board/zobrist.h"
#include "deepening/iterative_deepening.h"
#include "deepening/self_test.h"
#include "engine_session.h"
#include "hash/hash.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search_fixture.h"

namespace valmo {
namespace {

// Checks the search's self-checks from both sides: damaged boards, keys, squares and balances must
// produce exact messages, and sound searches must produce none. The fixture sets up one position
// with black to move, all four castling rights and an en passant square, so the compared fields
// have real contents to damage. Tests pass `write_plain_notice` to the checks and read the text
// back with `output.take()`. Later tests run the engine as a process, first to scan its output for
// check messages, then to follow the trace file it creates in its working directory.
class SelfTest : public testing::EngineTest {
 protected:
  // The base set-up must come first, since `send` needs a running session. Material is computed
  // before any test copies the board or reads its balance, and the final `take` drops whatever the
  // set-up printed, so that a test sees just its own messages.
  void SetUp() override {
    EngineTest::SetUp();
    send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1");
    compute_material(board);
    output.take();
  }
};

// Each case damages a single field and expects a single message, which shows that no field is
// reported through another. The leading "white" is fixed text, as black is to move here. For array
// fields the differing index follows the text directly, so index 3 ends the message in "[n]3".
TEST_F(SelfTest, TheBoardComparisonNamesEachDifferingField) {
  struct Case {
    std::function<void(Bitboard&)> damage;
    const char* expected;
  };
  // Flipping a bit with `^= 1` changes a field whatever it held, but a plain assignment is damage
  // only if the old value was different. Square 63 is h8, where a black rook stands, so a white
  // knight there is new; square 0 is a1, with a white rook, so a black pawn there is new. These
  // two also cover both ends of the square range.
  const Case cases[] = {
      {[](Bitboard& b) { b.all_piece ^= 1; }, "white test_all_piece != bitboard->all_piece\n"},
      {[](Bitboard& b) { b.all_white_piece ^= 1; }, "white test_all_white_piece != bitboard->all_white_piece\n"},
      {[](Bitboard& b) { b.all_black_piece ^= 1; }, "white test_all_black_piece != bitboard->all_black_piece\n"},
      {[](Bitboard& b) { b.colour_move ^= 1; }, "white test_colour_move != bitboard->colour_move\n"},
      {[](Bitboard& b) { b.taking_passage_yes ^= 1; },
       "white test_taking_passage_yes != bitboard->taking_passage_yes\n"},
      {[](Bitboard& b) { b.taking_passage_x ^= 1; }, "white test_taking_passage_x != bitboard->taking_passage_x\n"},
      {[](Bitboard& b) { b.taking_passage_y ^= 1; }, "white test_taking_passage_y != bitboard->taking_passage_y\n"},
      {[](Bitboard& b) { b.castling_Q ^= 1; }, "white test_castling_Q != bitboard->castling_Q\n"},
      {[](Bitboard& b) { b.castling_K ^= 1; }, "white test_castling_K != bitboard->castling_K\n"},
      {[](Bitboard& b) { b.castling_q ^= 1; }, "white test_castling_q != bitboard->castling_q\n"},
      {[](Bitboard& b) { b.castling_k ^= 1; }, "white test_castling_k != bitboard->castling_k\n"},
      {[](Bitboard& b) { b.hash_key ^= 1; }, "white test_hash_key !=  bitboard->hash_key\n"},
      {[](Bitboard& b) { b.value_white_material += 100; },
       "white test_value_white_material != bitboard->value_white_material\n"},
      {[](Bitboard& b) { b.value_black_material -= 100; },
       "white test_value_black_material != bitboard->value_black_material\n"},
      {[](Bitboard& b) { b.white_piece[3] ^= 1; }, "white test_white_piece[n] = bitboard->white_piece[n]3\n"},
      {[](Bitboard& b) { b.white_piece[0] = 1; }, "white test_white_piece[n] = bitboard->white_piece[n]0\n"},
      {[](Bitboard& b) { b.black_piece[6] ^= 1; }, "white test_black_piece[n] = bitboard->black_piece[n]6\n"},
      {[](Bitboard& b) { b.white_name_from_coord[63] = KNIGHT; },
       "white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]63\n"},
      {[](Bitboard& b) { b.black_name_from_coord[0] = PAWN; },
       "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]0\n"},
      {[](Bitboard& b) { b.capture_targets_saved ^= 1; }, ""},  // scratch, not compared
      {[](Bitboard&) {}, ""},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps earlier damage from adding messages to later ones.
    Bitboard damaged = board;
    c.damage(damaged);
    compare_boards(write_plain_notice, board, damaged);
    EXPECT_EQ(output.take(), c.expected);
  }
}

TEST_F(SelfTest, TheBoardComparisonReportsEveryDifferenceInItsFixedOrder) {
  // The damage is done in exactly the reverse of the expected message order, so the output order
  // can only come from the comparison itself. The arrays show how it walks: at each index white is
  // compared before black, and then the index rises. Hence white piece 1, black piece 1, white
  // piece 2, and for the squares black 2, white 5, black 5.
  Bitboard damaged = board;
  damaged.black_name_from_coord[5] = QUEEN;
  damaged.white_name_from_coord[5] = QUEEN;
  damaged.black_name_from_coord[2] = QUEEN;
  damaged.white_piece[2] ^= 1;
  damaged.black_piece[1] ^= 1;
  damaged.white_piece[1] ^= 1;
  damaged.value_black_material = 1;
  damaged.value_white_material = 1;
  damaged.hash_key = 0;
  damaged.castling_k ^= 1;
  damaged.castling_q ^= 1;
  damaged.castling_K ^= 1;
  damaged.castling_Q ^= 1;
  damaged.taking_passage_y ^= 1;
  damaged.taking_passage_x ^= 1;
  damaged.taking_passage_yes ^= 1;
  damaged.colour_move ^= 1;
  damaged.all_black_piece = 0;
  damaged.all_white_piece = 0;
  damaged.all_piece = 0;
  compare_boards(write_plain_notice, board, damaged);
  EXPECT_EQ(output.take(),
            "white test_all_piece != bitboard->all_piece\n"
            "white test_all_white_piece != bitboard->all_white_piece\n"
            "white test_all_black_piece != bitboard->all_black_piece\n"
            "white test_colour_move != bitboard->colour_move\n"
            "white test_taking_passage_yes != bitboard->taking_passage_yes\n"
            "white test_taking_passage_x != bitboard->taking_passage_x\n"
            "white test_taking_passage_y != bitboard->taking_passage_y\n"
            "white test_castling_Q != bitboard->castling_Q\n"
            "white test_castling_K != bitboard->castling_K\n"
            "white test_castling_q != bitboard->castling_q\n"
            "white test_castling_k != bitboard->castling_k\n"
            "white test_hash_key !=  bitboard->hash_key\n"
            "white test_value_white_material != bitboard->value_white_material\n"
            "white test_value_black_material != bitboard->value_black_material\n"
            "white test_white_piece[n] = bitboard->white_piece[n]1\n"
            "white test_black_piece[n] = bitboard->black_piece[n]1\n"
            "white test_white_piece[n] = bitboard->white_piece[n]2\n"
            "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]2\n"
            "white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]5\n"
            "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]5\n");
}

TEST_F(SelfTest, TheDriversChecksFireOnlyOnAMismatch) {
  // Squares count from a1 = 0 along the ranks, so e2 is 1*8+4 = 12 and e4 is 3*8+4 = 28. The
  // square cases below start from this pair and change one or both.
  const Move e2e4 = make_move_word(0, MOVE_QUIET, 12, 28, PAWN);
  struct Case {
    std::function<void()> check;
    const char* expected;
  };
  Bitboard& b = board;
  // Both values are cast before the subtraction so that the balance is computed in signed
  // arithmetic and can go below zero when black has more material.
  const int32_t balance = int32_t(b.value_white_material) - int32_t(b.value_black_material);
  const Case cases[] = {
      {[&] { check_material(write_plain_notice, b, balance); }, ""},
      {[&] { check_material(write_plain_notice, b, balance + 100); }, "ERROR test_eval != bitboard->eval(in Iterative_Deepening)\n"},
      {[&] {
         // The stored material values no longer fit the pieces on this copy, yet the check stays
         // silent, because 100 - 4000 = -3900 equals the balance passed in. It compares against
         // the board's two fields and does not count the pieces again.
         Bitboard c = b;
         c.value_black_material = 4000;
         c.value_white_material = 100;
         check_material(write_plain_notice, c, -3900);
       },
       ""},
      {[&] { check_root_key(write_plain_notice, b, b.hash_key); }, ""},
      {[&] { check_root_key(write_plain_notice, b, b.hash_key ^ 2); }, "\nERROR HESH Test_Deepening(in Iterative_Deepening) \n"},
      {[&] { check_best_squares(write_plain_notice, e2e4, 12, 28); }, ""},
      {[&] { check_best_squares(write_plain_notice, e2e4, 13, 28); }, "ERROR from(in Iterative_Deepening)\n"},
      {[&] { check_best_squares(write_plain_notice, e2e4, 12, 20); }, "ERROR to(in Iterative_Deepening)\n"},
      {[&] { check_best_squares(write_plain_notice, e2e4, 0, 0); },
       "ERROR from(in Iterative_Deepening)\nERROR to(in Iterative_Deepening)\n"},
      {[&] { report_value_mismatch(write_plain_notice, true); }, "ERROR white value \n"},
      {[&] { report_value_mismatch(write_plain_notice, false); }, "ERROR black value \n"},
  };
  // The from and to squares are tested independently, so a move wrong in both gives two messages
  // in that order. `report_value_mismatch` tests nothing itself: it writes on each call, and its
  // flag just selects the colour named.
  for (const Case& c : cases) {
    c.check();
    EXPECT_EQ(output.take(), c.expected);
  }
}

// The root loop compares the board with the copy taken before it: a copy that differs shows.
TEST_F(SelfTest, TheRootLoopComparesTheBoardWithItsCopy) {
  // The key has to be computed before `root_key` and the copies are taken, otherwise they could
  // hold a key that does not belong to this position.
  compute_hash_key(board);
  const uint64_t root_key = board.hash_key;
  testing::start_search_records(engine.search, root_key);
  MoveList list;
  generate_all(list, board);
  sort_captures(list);
  // The undamaged round shows that the loop leaves the board as it found it, because a field not
  // restored would differ from the copy. The second round then shows that the comparison really
  // runs.
  for (const bool damaged : {false, true}) {
    Bitboard copy = board;
    // The position grants white short castling, so clearing the right is a real difference. The
    // copy is altered, not the board, so the moves searched stay the same.
    if (damaged) copy.castling_K = 0;
    PvLine point{};
    // The black version of the loop is called because black is to move in the fixture's position.
    root_loop_black(engine.search, board, {list, 2, root_key, copy}, point, valmo_host());
    const std::string out = output.take();
    // The loop may also write its usual search lines, so the test looks for the messages' common
    // prefix instead of comparing the whole output.
    const size_t first = out.find("white test_");
    if (damaged) {
      EXPECT_NE(first, std::string::npos);
      // The first message with the prefix must be the castling one, and the search from `first +
      // 1` below must find no second.
      EXPECT_EQ(first, out.find("white test_castling_K != bitboard->castling_K\n"));
      EXPECT_EQ(out.find("white test_", first + 1), std::string::npos) << "one differing field, one message";
    } else {
      EXPECT_EQ(first, std::string::npos);
    }
    EXPECT_EQ(out.find("ERROR"), std::string::npos);
  }
}

// Looks at line starts only, so the same words inside another line do not count. The last two
// prefixes, each with its leading blank, belong to the block printed when a line's score and the
// reported value disagree; the others cover the driver's checks and the board comparison.
bool has_check_message(const std::string& output) {
  for (const std::string& line : testing::split_lines(output))
    if (line.rfind("ERROR", 0) == 0 || line.rfind("white test_", 0) == 0 || line.rfind(" value = ", 0) == 0 ||
        line.rfind(" PV_best_point", 0) == 0)
      return true;
  return false;
}

TEST(SelfTestOfSearches, CorrectSearchesPrintNoCheckMessage) {
  // The scripts reach different parts of move making: castling rights on both sides, en passant
  // squares a3 and d6, and a pawn on b7 ready to promote. Several searches in one script run on
  // whatever the earlier ones left behind. In the last position black is stalemated, so the search
  // has no legal move to try.
  const char* scripts[] = {
      "position startpos\ngo depth 7\ngo depth 5\nposition startpos moves e2e4 e7e5 g1f3\ngo depth 6",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo depth 5",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1\ngo depth 5",
      "position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1\ngo depth 5",
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\ngo depth 8",
      "position fen 7r/8/8/8/8/2k5/8/K7 b - - 0 1\ngo depth 6\ngo depth 0",
      "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo depth 4",
  };
  for (const char* script : scripts) {
    const testing::ProcessResult r =
        testing::run_process(testing::engine_path(), {}, std::string("uci\n") + script + "\n", 120);
    EXPECT_EQ(r.status, 0) << script;
    // Without this an engine that printed nothing would pass, since empty output holds no check
    // message either.
    EXPECT_NE(r.output.find("bestmove "), std::string::npos) << script;
    EXPECT_FALSE(has_check_message(r.output)) << script;
  }
}

// The engine run in a directory of its own: the trace file appears there.
class TraceFile : public ::testing::Test {
 protected:
  // `mkdtemp` writes the final name over the X characters, so the pattern has to be a modifiable
  // array and is copied to `dir` only afterwards. A directory per test keeps a file left by one
  // test from satisfying another.
  void SetUp() override {
    char pattern[] = "/tmp/valmo_trace_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    file = dir + "/_TEST_DEEPENING.txt";
  }
  // The file goes first because `rmdir` removes only an empty directory. When no search has run
  // there is no file, and the failed removal is ignored.
  void TearDown() override {
    std::remove(file.c_str());
    rmdir(dir.c_str());
  }

  // A shell is used because the engine must start inside `dir`. With `&&` it does not start if
  // `cd` fails, and `exec` replaces the shell by the engine, so the status returned is the
  // engine's own. The single quotes keep paths with blanks whole.
  testing::ProcessResult run(const std::string& input) {
    return testing::run_process("/bin/sh", {"-c", "cd '" + dir + "' && exec '" + testing::engine_path() + "'"}, input,
                                120);
  }
  bool exists() const {
    struct stat s;
    return stat(file.c_str(), &s) == 0;
  }
  // A missing file also gives an empty string here, so a test for an empty file has to check
  // `exists()` too.
  std::string contents() const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir, file;
};

TEST_F(TraceFile, EverySearchCreatesItEmptyAndLeavesItAsItWas) {
  // The first two runs must come before any search in this directory, as the file stays once
  // created. Setting a position and answering "isready" is not enough to create it.
  EXPECT_EQ(run("uci\nposition startpos\nisready\n").status, 0);
  EXPECT_FALSE(exists()) << "no search, no file";
  EXPECT_EQ(run("uci\nposition startpos\ngo\n").status, 1);
  EXPECT_FALSE(exists()) << "an illegal go line ends the program before any search";

  const testing::ProcessResult first = run("uci\nposition startpos\ngo depth 3\n");
  EXPECT_NE(first.output.find("bestmove "), std::string::npos);
  ASSERT_TRUE(exists());
  EXPECT_EQ(contents(), "");
  // Two searches in one process, the second without iterations, find the file already there and
  // add nothing to it.
  run("uci\nposition startpos\ngo depth 2\ngo depth 0\n");
  EXPECT_EQ(contents(), "");

  {
    // The inner scope closes the stream, so the text is on disk before the engine starts. It must
    // survive the next search, which shows that the engine neither truncates an existing file nor
    // appends to it.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "kept\n";
  }
  run("uci\nposition startpos\ngo depth 2\n");
  EXPECT_EQ(contents(), "kept\n");
}

// Depth 0 runs alone in a fresh directory, so the file cannot come from an earlier, deeper search.
// Its creation therefore belongs to the start of a search and not to an iteration, and a best move
// is still printed.
TEST_F(TraceFile, ASearchWithoutIterationsCreatesItToo) {
  EXPECT_NE(run("uci\nposition startpos\ngo depth 0\n").output.find("bestmove "), std::string::npos);
  EXPECT_TRUE(exists());
  EXPECT_EQ(contents(), "");
}

}  // namespace
}  // namespace valmo
