// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The lines a search writes, byte for byte: "info currmove", the per-move line with its
// empty-line rule and its mismatch block, the iteration line, the score text and the move
// text of promotions.
#include <gtest/gtest.h>

#include <string>

#include "board/types.h"
#include "deepening/reports.h"
#include "io/output.h"
#include "report_fixture.h"
#include "search/records.h"

namespace valmo {
namespace {

using testing::line_of;
using testing::move_of;

// Feeds hand-made moves, lines and scores to the report writers and compares the text left in the
// output buffer with literal strings. Each round ends in `output.take()`, which hands over what
// was written and must leave the buffer empty, or the next case would see the old text as well.
// The tables hold independent cases, except in the per-move test, whose steps run in sequence over
// the shared `search_state.pv_lines`. The last test starts the engine as a separate process and
// reads its printed lines, so the writers are also seen as a real search calls them.
class Reports : public testing::ReportTest {};

// Promotions are cut to their four square characters here, whichever piece is chosen. The move
// number and depth are `uint8_t`, which a stream would print as a character, so the case with 255,
// the largest value, also pins that they come out as decimal numbers.
TEST_F(Reports, CurrmoveShowsTheSquaresOnly) {
  struct Case {
    Move move;
    uint8_t number, depth;
    const char* expected;
  };
  const Case cases[] = {
      {move_of("e2e4"), 1, 1, "info currmove e2e4 currmovenumber 1 depth 1\n"},
      {move_of("e7e8", MOVE_PROMOTION_Q), 12, 3, "info currmove e7e8 currmovenumber 12 depth 3\n"},
      {move_of("b2a1", MOVE_CAPTURE_PROMOTION_N, ROOK), 20, 50, "info currmove b2a1 currmovenumber 20 depth 50\n"},
      {move_of("e1g1", MOVE_CASTLING_SHORT, 0, KING), 255, 7, "info currmove e1g1 currmovenumber 255 depth 7\n"},
  };
  for (const Case& c : cases) {
    print_currmove(c.move, c.number, c.depth);
    EXPECT_EQ(output.take(), c.expected);
  }
}

// Scores arrive from white's point of view and are negated for black, so -25 with black to move
// prints 25. Mate text starts above a magnitude of 900000: 900000 is still centipawns, 900001 is
// mate. The mate distance is the length argument and does not come from the score: 900001 and
// 997000 both give 3 when the length is 3. Its sign follows the side to move, as in 900001 for
// black with length 4, which gives -4, while length 0 prints a plain 0.
TEST_F(Reports, ScoreTextIsTheSideToMovesViewAndMateCountsThePlies) {
  struct Case {
    Side side;
    int32_t score;
    uint8_t length;
    const char* expected;
    bool mate;
  };
  const Case cases[] = {
      {WHITE, 25, 3, " score cp 25", false},
      {BLACK, -25, 3, " score cp 25", false},
      {BLACK, 25, 3, " score cp -25", false},
      {WHITE, 0, 0, " score cp 0", false},
      {WHITE, 900001, 3, " score mate 3", true},
      {WHITE, -900001, 3, " score mate -3", true},
      {WHITE, 900000, 3, " score cp 900000", false},
      {WHITE, -900000, 3, " score cp -900000", false},
      {BLACK, 900001, 4, " score mate -4", true},
      {BLACK, -999000, 1, " score mate 1", true},
      {WHITE, 997000, 3, " score mate 3", true},
      {WHITE, -1000000, 0, " score mate 0", true},  // white mated at the root
      {BLACK, 1000000, 0, " score mate 0", true},   // black mated at the root
  };
  for (const Case& c : cases) {
    TextLine t;
    append_score(t, c.side, c.score, c.length);
    // The string is built from pointer and size, so the comparison does not depend on a
    // terminating zero in the buffer.
    EXPECT_EQ(std::string(t.data(), t.size()), c.expected) << c.score;
    EXPECT_EQ(is_mate_report(c.side, c.score), c.mate) << c.score;
  }
}

// A capturing promotion takes the same letter as a quiet one, so the kind of move decides the
// suffix and the captured piece does not show. En passant and castling add nothing: castling is
// written as the king's own two squares, e8c8.
TEST_F(Reports, MoveTextCarriesThePromotionLetter) {
  struct Case {
    Move move;
    const char* expected;
  };
  const Case cases[] = {
      {move_of("e7e8", MOVE_PROMOTION_Q), "e7e8q"},
      {move_of("e7e8", MOVE_PROMOTION_R), "e7e8r"},
      {move_of("e7e8", MOVE_PROMOTION_B), "e7e8b"},
      {move_of("e7e8", MOVE_PROMOTION_N), "e7e8n"},
      {move_of("b2a1", MOVE_CAPTURE_PROMOTION_Q, ROOK), "b2a1q"},
      {move_of("b2a1", MOVE_CAPTURE_PROMOTION_R, ROOK), "b2a1r"},
      {move_of("b2a1", MOVE_CAPTURE_PROMOTION_B, ROOK), "b2a1b"},
      {move_of("b2a1", MOVE_CAPTURE_PROMOTION_N, ROOK), "b2a1n"},
      {move_of("e5d6", MOVE_TAKING_PASSAGE, PAWN), "e5d6"},
      {move_of("e8c8", MOVE_CASTLING_LONG, 0, KING), "e8c8"},
      {move_of("h1a8", MOVE_CAPTURE, QUEEN, BISHOP), "h1a8"},
  };
  for (const Case& c : cases) {
    // The move text is read out of a whole iteration line whose figures are zero, apart from depth
    // 1 and the seldepth 1 that a one-move line gives. Only the part after "pv" therefore differs
    // between cases.
    print_iteration_info(WHITE, line_of({c.move}, 0), 0, 1, 0, 0);
    EXPECT_EQ(output.take(), std::string("info  nps 0 depth 1 seldepth 1 score cp 0 nodes 0 pv ") + c.expected + " \n");
  }
}

// The seldepth figure is the number of moves in the line, not the depth searched: depth 4 with one
// move prints seldepth 1, and an empty line prints 0 and leaves "pv" with nothing after it. Unlike
// the node figure, nps keeps its full 64 bits, as 5000000000 does not fit in 32.
TEST_F(Reports, IterationLineShape) {
  const Move e2e4 = move_of("e2e4"), e7e5 = move_of("e7e5"), g1f3 = move_of("g1f3", MOVE_QUIET, 0, KNIGHT);
  struct Case {
    Side side;
    PvLine line;
    uint64_t nps;
    uint8_t depth;
    int32_t score;
    uint64_t nodes;
    const char* expected;
  };
  const Case cases[] = {
      {WHITE, line_of({e2e4, e7e5, g1f3}, 25), 120000, 3, 25, 900,
       "info  nps 120000 depth 3 seldepth 3 score cp 25 nodes 900 pv e2e4 e7e5 g1f3 \n"},
      {BLACK, line_of({e7e5, g1f3}, -25), 7, 2, -25, 30, "info  nps 7 depth 2 seldepth 2 score cp 25 nodes 30 pv e7e5 g1f3 \n"},
      {WHITE, line_of({}, -1000000), 0, 1, -1000000, 0, "info  nps 0 depth 1 seldepth 0 score mate 0 nodes 0 pv \n"},
      {BLACK, line_of({}, 0), 0, 9, 0, 0, "info  nps 0 depth 9 seldepth 0 score cp 0 nodes 0 pv \n"},
      {WHITE, line_of({e2e4}, 999000), 5000000000ULL, 1, 999000, 17,
       "info  nps 5000000000 depth 1 seldepth 1 score mate 1 nodes 17 pv e2e4 \n"},
      // The node figure is the low 32 bits of the difference.
      {WHITE, line_of({e2e4}, 3), 1, 4, 3, (uint64_t(1) << 32) + 900, "info  nps 1 depth 4 seldepth 1 score cp 3 nodes 900 pv e2e4 \n"},
  };
  for (const Case& c : cases) {
    print_iteration_info(c.side, c.line, c.nps, c.depth, c.score, c.nodes);
    EXPECT_EQ(output.take(), c.expected);
  }
}

// One root iteration after another: a changed best score gives a full line, an unchanged one
// an empty line, and an unchanged one at a new depth an empty line and then a full line.
TEST_F(Reports, PerMoveLinesFollowTheEmptyLineRuleAcrossMovesAndDepths) {
  // The steps depend on their order, since each is judged against the score and depth stored by
  // the one before. Score 12 at depth 1 after score 0 prints a full line; 12 again prints an empty
  // line; 12 at depth 2 prints an empty line and then a full one. Inserting or moving a step
  // changes what its successors must expect.
  const Move b1a3 = move_of("b1a3", MOVE_QUIET, 0, KNIGHT), b1c3 = move_of("b1c3", MOVE_QUIET, 0, KNIGHT);
  const Move b8c6 = move_of("b8c6", MOVE_QUIET, 0, KNIGHT);
  struct Step {
    Side side;
    PvLine line;
    uint64_t nodes;
    uint8_t depth;
    int32_t score;
    const char* expected;
  };
  const Step steps[] = {
      // At program start the last score is 0 and the last depth 0.
      {WHITE, line_of({b1a3}, 0), 1, 1, 0, "\ninfo  depth 1 seldepth 1 score cp 0 nodes 1 pv b1a3 \n"},
      {WHITE, line_of({b1c3}, 12), 2, 1, 12, "info  depth 1 seldepth 1 score cp 12 nodes 2 pv b1c3 \n"},
      {WHITE, line_of({b1c3}, 12), 3, 1, 12, "\n"},
      {WHITE, line_of({b1c3}, 12), 4, 1, 12, "\n"},
      {WHITE, line_of({b1c3, b8c6}, 12), 1, 2, 12, "\ninfo  depth 2 seldepth 2 score cp 12 nodes 1 pv b1c3 b8c6 \n"},
      {WHITE, line_of({b1a3, b8c6}, 5), 2, 2, 5, "info  depth 2 seldepth 2 score cp 5 nodes 2 pv b1a3 b8c6 \n"},
      // The kept line's score differs in magnitude: the block replaces the principal variation.
      {WHITE, line_of({b1c3}, 25), 3, 2, 30,
       "info  depth 2 seldepth 1 score cp 30 nodes 3\nERROR LINE \n value = 30\n PV_best_point.score_move = 25\n"
       "**********************\n  \n\n"},
      // Same magnitude, other sign: still the principal variation.
      {WHITE, line_of({b1c3}, -31), 4, 2, 31, "info  depth 2 seldepth 1 score cp 31 nodes 4 pv b1c3 \n"},
      {BLACK, line_of({b8c6}, -40), 1, 3, -40, "info  depth 3 seldepth 1 score cp 40 nodes 1 pv b8c6 \n"},
      {BLACK, line_of({b8c6}, 20), 2, 3, -30,
       "info  depth 3 seldepth 1 score cp 30 nodes 2\nERROR LINE \n value = -30\n PV_best_point.score_move = 20\n"
       "**********************\n  \n\n"},
      {BLACK, line_of({b8c6}, -30), 3, 3, -30, "\n"},
      {WHITE, line_of({}, 999000), (uint64_t(1) << 32) + 7, 4, 999000, "info  depth 4 seldepth 0 score mate 0 nodes 7 pv \n"},
  };
  for (const Step& s : steps) {
    print_root_info(search_state.pv_lines, s.side, s.line, s.nodes, s.depth, s.score);
    // The cast makes a failure message show the depth as a number, since a `uint8_t` would be
    // streamed as a character.
    EXPECT_EQ(output.take(), s.expected) << s.score << " at depth " << int(s.depth);
    // Score and depth are stored after a mismatch block too. That is why the step after black's
    // -30 block, with -30 again at depth 3, expects just an empty line.
    EXPECT_EQ(search_state.pv_lines.last_score, s.score);
    EXPECT_EQ(search_state.pv_lines.last_depth, s.depth);
  }
}

// Promotions in a real search: the currmove lines show the squares, every line with moves
// shows the letter.
TEST(ReportsOfASearch, PromotionLettersAppearInLinesButNotInCurrmove) {
  struct Case {
    const char* position;
    const char* squares;
    const char* with_letter;
  };
  // One case per colour, each with a lone pawn one step from promotion and its king far off, so
  // the queen promotion is expected at the head of every reported line.
  const Case cases[] = {
      {"position fen 8/4P1k1/8/8/8/8/8/K7 w - - 0 1", "e7e8", "e7e8q"},
      {"position fen k7/8/8/8/8/8/1K2p3/8 b - - 0 1", "e2e1", "e2e1q"},
  };
  for (const Case& c : cases) {
    const testing::ProcessResult r =
        testing::run_process(testing::engine_path(), {}, std::string("uci\n") + c.position + "\ngo depth 2\n");
    unsigned currmoves = 0, lines_with_letter = 0;
    for (const std::string& line : testing::split_lines(r.output)) {
      // `rfind` with position 0 tests for a prefix. The two kinds of line differ in the blanks
      // after "info": one before "currmove", two in lines carrying a score. Empty lines match
      // neither branch.
      if (line.rfind("info currmove ", 0) == 0) {
        EXPECT_EQ(line.find(c.with_letter), std::string::npos) << line;
        // The blank after the squares makes the match exact, so a move text with a promotion
        // letter would not be counted.
        if (line.rfind(std::string("info currmove ") + c.squares + " ", 0) == 0) ++currmoves;
      } else if (line.rfind("info  ", 0) == 0) {
        // A mismatch block would fail here as well, because its first line starts with "info  "
        // but has no "pv" part.
        EXPECT_NE(line.find(std::string(" pv ") + c.with_letter + " "), std::string::npos) << line;
        ++lines_with_letter;
      }
    }
    EXPECT_EQ(currmoves, 8u) << "four promotions at each of two depths";
    // A lower bound, because the number of full lines depends on how often the best score changes
    // during the search.
    EXPECT_GE(lines_with_letter, 4u);
    EXPECT_NE(r.output.find(std::string("bestmove ") + c.with_letter + "\n"), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace valmo
