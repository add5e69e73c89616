// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The standard form's lines, byte for byte: the score with mates in moves and the protocol's
// sign, the info lines with running totals, time and nps, and the self-test and warning lines
// as "info string" notices; valmo's own form of the same notices is left as it was.
#include <gtest/gtest.h>

#include <string>

#include "board/types.h"
#include "deepening/reports.h"
#include "deepening/self_test.h"
#include "io/conversation.h"
#include "io/output.h"
#include "report_fixture.h"
#include "search/records.h"

namespace valmo {
namespace {

using testing::line_of;
using testing::move_of;

class StandardReports : public testing::ReportTest {};

TEST_F(StandardReports, MatesAreCountedInMovesWithTheProtocolsSign) {
  struct Case {
    Side side;
    int32_t score;  // white's view
    uint8_t length;  // plies of the line, the mating move last
    const char* expected;
  };
  const Case cases[] = {
      {WHITE, 25, 3, " score cp 25"},
      {BLACK, 25, 3, " score cp -25"},
      {WHITE, 900000, 3, " score cp 900000"},
      {WHITE, 999000, 1, " score mate 1"},    // mates with its move
      {WHITE, 997000, 3, " score mate 2"},    // its second move mates
      {WHITE, 995000, 5, " score mate 3"},
      {BLACK, -997000, 3, " score mate 2"},   // black to move mates
      {WHITE, -998000, 2, " score mate -1"},  // white moves, black mates
      {BLACK, 996000, 4, " score mate -2"},
      {WHITE, -1000000, 0, " score mate 0"},  // mated at the root
      {BLACK, 1000000, 0, " score mate 0"},
  };
  for (const Case& c : cases) {
    TextLine t;
    append_standard_score(t, c.side, c.score, c.length);
    EXPECT_EQ(std::string(t.data(), t.size()), c.expected) << c.score << " " << int(c.length);
  }
}

TEST_F(StandardReports, InfoLinesCarryTotalsTimeAndNpsWithSingleBlanks) {
  const Move e2e4 = move_of("e2e4"), e7e5 = move_of("e7e5"), e7e8q = move_of("e7e8", MOVE_PROMOTION_Q);
  struct Case {
    Side side;
    PvLine line;
    uint8_t depth;
    int32_t score;
    SearchProgress progress;
    const char* expected;
  };
  const Case cases[] = {
      {WHITE, line_of({e2e4, e7e5}, 30), 2, 30, {1234, 500},
       "info depth 2 seldepth 2 score cp 30 nodes 1234 nps 2468 time 500 pv e2e4 e7e5\n"},
      // Time 0 counts as one millisecond; a total beyond 32 bits is written whole.
      {BLACK, line_of({e7e5}, 30), 1, 30, {5000000000ull, 0},
       "info depth 1 seldepth 1 score cp -30 nodes 5000000000 nps 5000000000000 time 0 pv e7e5\n"},
      {WHITE, line_of({e7e8q}, 999000), 1, 999000, {7, -3},
       "info depth 1 seldepth 1 score mate 1 nodes 7 nps 7000 time 0 pv e7e8q\n"},
      // How full the table is, when known, before the time.
      {WHITE, line_of({e2e4, e7e5}, 30), 2, 30, {1234, 500, 37},
       "info depth 2 seldepth 2 score cp 30 nodes 1234 nps 2468 hashfull 37 time 500 pv e2e4 e7e5\n"},
      // No move to show: no "pv" either.
      {WHITE, line_of({}, -1000000), 1, -1000000, {0, 2},
       "info depth 1 seldepth 0 score mate 0 nodes 0 nps 0 time 2\n"},
  };
  for (const Case& c : cases) {
    print_iteration_info_standard(c.side, c.line, c.depth, c.score, c.progress);
    EXPECT_EQ(output.take(), c.expected);
    print_root_info_standard(c.side, c.line, c.progress, c.depth, c.score);
    EXPECT_EQ(output.take(), c.expected);
  }
}

// The block valmo writes when the kept line's score is not the best score: the head of the
// line, then the block as notices.
TEST_F(StandardReports, AMismatchedLineIsReportedAsNotices) {
  print_root_info_standard(WHITE, line_of({move_of("e2e4")}, 40), {100, 10}, 3, 25);
  EXPECT_EQ(output.take(),
            "info depth 3 seldepth 1 score cp 25 nodes 100 nps 10000 time 10\n"
            "info string ERROR LINE\n"
            "info string value = 25\n"
            "info string PV_best_point.score_move = 40\n"
            "info string **********************\n");
}

TEST_F(StandardReports, SearchProgressIsTheWholeSearchsNodes) {
  search_state.completed_nodes = 1000;
  search_state.root_nodes = 3;
  search_state.nodes = 40;
  EXPECT_EQ(search_progress(search_state).nodes, 1043u);
}

TEST_F(StandardReports, NoticesAreInfoStringLinesAndValmosFormKeepsItsBytes) {
  struct Case {
    const char* text;
    const char* standard;
  };
  const Case cases[] = {
      {"\nERROR HESH Test_Deepening(in Iterative_Deepening) \n",
       "info string ERROR HESH Test_Deepening(in Iterative_Deepening)\n"},
      {"WARNING ! moves error\n", "info string WARNING ! moves error\n"},
      {"ERROR white value \n", "info string ERROR white value\n"},
      {"white test_hash_key !=  bitboard->hash_key\n", "info string white test_hash_key != bitboard->hash_key\n"},
      {"a\n\n  \n\tb  c\r\n", "info string a\ninfo string b c\n"},
      {"no newline", "info string no newline\n"},
      {"\n \n", ""},
  };
  for (const Case& c : cases) {
    write_notice(write_info_string_notice, c.text);
    EXPECT_EQ(output.take(), c.standard) << c.text;
  }
  for (const Case& c : cases) {
    write_notice(write_plain_notice, c.text);
    EXPECT_EQ(output.take(), c.text);
  }
}

// The self-tests' own lines reach the notices.
TEST_F(StandardReports, SelfTestFindingsAreNotices) {
  Bitboard board{}, copy{};
  copy.hash_key = 1;
  compare_boards(write_info_string_notice, copy, board);
  check_root_key(write_info_string_notice, board, 5);
  check_material(write_info_string_notice, board, 10);
  check_best_squares(write_info_string_notice, move_of("e2e4"), 0, 0);
  report_value_mismatch(write_info_string_notice, false);
  EXPECT_EQ(output.take(),
            "info string white test_hash_key != bitboard->hash_key\n"
            "info string ERROR HESH Test_Deepening(in Iterative_Deepening)\n"
            "info string ERROR test_eval != bitboard->eval(in Iterative_Deepening)\n"
            "info string ERROR from(in Iterative_Deepening)\n"
            "info string ERROR to(in Iterative_Deepening)\n"
            "info string ERROR black value\n");
}

}  // namespace
}  // namespace valmo
