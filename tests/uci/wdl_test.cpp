// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The win/draw/loss estimate: its laws over every material count and a range of scores, mates,
// the material count of a board, and UCI_ShowWDL in valmo-uci's lines.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "board_fixture.h"
#include "search_fixture.h"
#include "uci/wdl.h"

namespace valmo {
namespace {

// Checks the estimate from two sides: properties that must hold for any curve, swept over whole
// ranges, and exact figures that pin the present curve. The sweeps and tables call wdl_from and
// material_count directly, with no engine running. The last test instead talks to the engine
// twice, with the option off and on, and compares the two transcripts as text.
TEST(WinDrawLoss, SumsTo1000SwapsWithTheScoresSignAndFollowsTheScore) {
  for (unsigned material = 0; material <= 80; ++material) {
    SCOPED_TRACE(material);
    // Starts at the sweep's first score, so the first step compares an estimate with itself and
    // each later one with its neighbour a centipawn below.
    WinDrawLoss previous = wdl_from(-5000, material);
    const uint16_t level = wdl_from(0, material).draw;
    for (int32_t score = -5000; score <= 5000; ++score) {
      const WinDrawLoss e = wdl_from(score, material);
      // Rounding to whole thousandths may lift a draw figure one above that of score 0: with 264
      // there, 265 still passes.
      ASSERT_LE(e.draw, level + 1) << score << ": an even score is the likeliest draw (to the rounding)";
      ASSERT_EQ(e.win + e.draw + e.loss, 1000) << score;
      const WinDrawLoss mirrored = wdl_from(-score, material);
      ASSERT_EQ(e.win, mirrored.loss) << score;
      ASSERT_EQ(e.draw, mirrored.draw) << score;
      ASSERT_GE(e.win, previous.win) << score;
      ASSERT_LE(e.loss, previous.loss) << score;
      previous = e;
    }
    EXPECT_LT(wdl_from(-5000, material).win, 5);
    EXPECT_GT(wdl_from(5000, material).win, 995);
  }
}

// The fitted curve's figures, the same on every build (the unit tests run on x86-64 and i386).
TEST(WinDrawLoss, TheFittedCurveGivesTheseFigures) {
  struct Case {
    int32_t score;
    unsigned material;
    WinDrawLoss expected;
  };
  const Case cases[] = {
      {0, 78, {368, 264, 368}},    {35, 78, {407, 262, 331}},  {250, 78, {650, 195, 155}},
      {600, 78, {904, 61, 35}},    {0, 45, {299, 402, 299}},   {100, 45, {511, 341, 148}},
      {-250, 45, {43, 156, 801}},  {0, 17, {89, 822, 89}},     {250, 17, {411, 576, 13}},
      {600, 17, {916, 83, 1}},     {100, 5, {176, 781, 43}},   {100, 99, {481, 251, 268}},
  };
  // As text, one comparison covers all three figures and a failure prints them together.
  const auto text = [](const WinDrawLoss& e) {
    return std::to_string(e.win) + " " + std::to_string(e.draw) + " " + std::to_string(e.loss);
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(wdl_from(c.score, c.material)), text(c.expected)) << c.score << " cp, material " << c.material;
}

TEST(WinDrawLoss, AMateIsWonOrLostOutright) {
  for (const int32_t score : {MATE_SCORE - 1, MATE_SCORE - 40, 900001}) {
    for (const unsigned material : {0u, 40u, 78u}) {
      const WinDrawLoss won = wdl_from(score, material), lost = wdl_from(-score, material);
      EXPECT_EQ(won.win, 1000);
      EXPECT_EQ(won.draw + won.loss, 0);
      EXPECT_EQ(lost.loss, 1000);
      EXPECT_EQ(lost.win + lost.draw, 0);
    }
  }
}

TEST(WinDrawLoss, MaterialCountsBothSides) {
  struct Case {
    const char* fen;
    unsigned material;
  };
  // Pawns count 1, knights and bishops 3, rooks 5, queens 9 and kings 0. In the third position,
  // white's queen, rook and pawn make 15 and black's two pawns bring it to 17.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/pp6/8/8/8/8/5P2/Q3K2R b K - 0 1", 17},
      {"2n1k3/8/8/8/8/8/8/2BBK3 w - - 0 1", 9},
  };
  for (const Case& c : cases) EXPECT_EQ(material_count(testing::board_from_fen(c.fen)), c.material) << c.fen;
}

class ShowWdl : public testing::StandardEngineTest {};

// Off, no line carries an estimate; on, every line with a score does, its three figures
// summing to 1000, and the search is the same.
TEST_F(ShowWdl, EveryScoredLineCarriesTheEstimateWhenAskedAndTheSearchStays) {
  // Speed and time vary from run to run, and hashfull is cut along with them because it stands
  // between the two.
  const auto without_timing = [](const std::string& s) {
    return std::regex_replace(s, std::regex(" nps \\d+ hashfull \\d+ time \\d+"), "");
  };
  const char* const go[] = {"position startpos moves e2e4 e7e5 g1f3", "go depth 6"};
  fresh();
  const std::string off = talk({go[0], go[1]});
  EXPECT_EQ(off.find(" wdl "), std::string::npos) << off;
  fresh();
  const std::string on = talk({"setoption name UCI_ShowWDL value true", go[0], go[1]});
  // The whole line must match, so the estimate has to stand directly between the score and the
  // node count. Group 1 is the kind of score; groups 2 to 4 are the three figures.
  const std::regex scored(R"(^info .*score (cp|mate) -?\d+ wdl (\d+) (\d+) (\d+) nodes .*)");
  unsigned lines = 0;
  for (const std::string& line : testing::split_lines(on)) {
    if (line.find(" score ") == std::string::npos) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, scored)) << line;
    EXPECT_EQ(std::stoi(m[2]) + std::stoi(m[3]) + std::stoi(m[4]), 1000) << line;
    ++lines;
  }
  // Without this count, output with no scored line would pass the loop unchecked.
  EXPECT_GT(lines, 5u);
  // With the estimates cut out, scores, node counts and moves must agree to the byte.
  EXPECT_EQ(std::regex_replace(without_timing(on), std::regex(" wdl \\d+ \\d+ \\d+"), ""), without_timing(off));
}

}  // namespace
}  // namespace valmo
