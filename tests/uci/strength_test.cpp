// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Playing strength: the draw among the lines, the levels between the measured ones, and
// weakened searches in this process: reproducible for one seed, a legal move at every level,
// no move past its level's nodes, and the unweakened search when the limit is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "deepening/iterative_deepening.h"
#include "engine_session.h"
#include "rules.h"
#include "search_fixture.h"
#include "uci/command_loop.h"
#include "uci/limits.h"
#include "uci/standard_loop.h"
#include "uci/strength.h"

namespace valmo {
namespace {

namespace rules = testing::rules;

// Draws as fractions of 2^64.
constexpr uint64_t at(double fraction) { return uint64_t(fraction * 18446744073709551615.0); }

TEST(Strength, TheDrawFavoursBetterLinesAndNeverTakesOneBeyondTheLoss) {
  struct Case {
    std::vector<int32_t> scores;  // side to move's view, best first
    int32_t temperature, max_loss;
    uint64_t random;
    unsigned expected;
  };
  // Weights 1, e^-1 = 0.368 and 0 (beyond the loss): line 1 takes 1 / 1.368 = 73% of the draws.
  const Case cases[] = {
      {{50, 40, -200}, 10, 100, at(0.0), 0},
      {{50, 40, -200}, 10, 100, at(0.72), 0},
      {{50, 40, -200}, 10, 100, at(0.74), 1},
      {{50, 40, -200}, 10, 100, at(0.999999), 1},
      {{50, 50, 50, 50}, 20, 0, at(0.6), 2},  // equal lines share the draws evenly
      {{50, 49}, 20, 0, at(0.99), 0},         // nothing beyond a loss of 0
      {{-300, -900}, 50, 100, at(0.99), 0},
      {{10}, 10, 100, at(0.5), 0},
  };
  for (const Case& c : cases) {
    GoLimits::Choice choice{true, c.temperature, c.max_loss, c.random};
    EXPECT_EQ(choose_line(c.scores.data(), unsigned(c.scores.size()), choice), c.expected)
        << c.scores.size() << " lines, draw " << c.random;
  }
  GoLimits::Choice off{false, 10, 1000, at(0.99)};
  const int32_t equal[] = {5, 5, 5};
  EXPECT_EQ(choose_line(equal, 3, off), 0u) << "no choice while the limit is off";
}

TEST(Strength, LevelsWeakenSteadilyDownToTheLowestRating) {
  StrengthLevel previous = strength_level(LOWEST_ELO);
  EXPECT_GT(previous.nodes, 0u);
  for (int32_t elo = LOWEST_ELO + 25; elo < FULL_STRENGTH_ELO; elo += 25) {
    SCOPED_TRACE(elo);
    const StrengthLevel level = strength_level(elo);
    EXPECT_GE(level.nodes, previous.nodes);
    EXPECT_LE(level.lines, previous.lines);
    EXPECT_LE(level.max_loss, previous.max_loss);
    EXPECT_GE(level.lines, 1);
    previous = level;
  }
  const StrengthLevel full = strength_level(FULL_STRENGTH_ELO);
  EXPECT_EQ(full.nodes, 0u);
  EXPECT_EQ(full.lines, 1);
  EXPECT_EQ(strength_level(LOWEST_ELO - 500).nodes, strength_level(LOWEST_ELO).nodes);
}

// The levels as the documentation lists them: the measured ones exactly, and those between.
TEST(Strength, TheListedLevelsAreTheOnesPlayed) {
  struct Case {
    int32_t elo;
    uint64_t nodes;
    int lines, temperature, max_loss;
  };
  const Case cases[] = {
      {1200, 4000, 4, 32, 85},    {1350, 4000, 4, 32, 85},   {1400, 5391, 4, 30, 80},
      {1500, 9797, 4, 26, 70},    {1600, 24000, 3, 20, 55},  {1650, 45127, 3, 17, 46},
      {1800, 300000, 2, 8, 20},   {1850, 1060660, 2, 5, 10},
  };
  for (const Case& c : cases) {
    const StrengthLevel level = strength_level(c.elo);
    EXPECT_EQ(level.nodes, c.nodes) << c.elo;
    EXPECT_EQ(level.lines, c.lines) << c.elo;
    EXPECT_EQ(level.temperature, c.temperature) << c.elo;
    EXPECT_EQ(level.max_loss, c.max_loss) << c.elo;
  }
}

class WeakenedSearch : public testing::StandardEngineTest {
 protected:
  // The moves of a short game the engine plays against itself from the start position.
  std::vector<std::string> self_play(const std::vector<std::string>& options, int plies) {
    fresh();
    talk(options);
    talk({"ucinewgame"});
    std::vector<std::string> moves;
    std::string position = "position startpos moves";
    rules::Position pos = rules::Position::start();
    for (int i = 0; i < plies; ++i) {
      const std::string out = talk({position, "go depth 6"});
      std::smatch m;
      if (!std::regex_search(out, m, std::regex("bestmove (\\S+)[ \\n]"))) break;
      const std::string move = m[1];
      if (move == "(none)") break;
      EXPECT_TRUE(rules::play(pos, move)) << move << " after" << position;
      moves.push_back(move);
      position += " " + move;
    }
    return moves;
  }
};

TEST_F(WeakenedSearch, OneSeedGivesOneGameAndEveryLevelPlaysLegalMoves) {
  const std::vector<std::string> limited = {"setoption name UCI_LimitStrength value true",
                                            "setoption name UCI_Elo value 1400",
                                            "setoption name Strength Seed value 12345"};
  const std::vector<std::string> first = self_play(limited, 16);
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(self_play(limited, 16), first) << "the same seed, the same game";
  std::vector<std::string> other_seed = limited;
  other_seed.back() = "setoption name Strength Seed value 999";
  EXPECT_NE(self_play(other_seed, 16), first) << "another seed, another game";
  const std::vector<std::string> unweakened = self_play({}, 16);
  EXPECT_NE(first, unweakened) << "the weakened game is the full-strength game";
  for (const int elo : {1350, 1500, 1700, 1850, 1900}) {
    SCOPED_TRACE(elo);
    self_play({"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value " + std::to_string(elo)},
              8);
  }
  // With the limit off, UCI_Elo changes nothing.
  EXPECT_EQ(self_play({"setoption name UCI_Elo value 1350", "setoption name Strength Seed value 5"}, 16), unweakened);
}

// A level's node figure is the most nodes any of its moves takes, in quiet positions and sharp
// ones, and the search gets close to it.
TEST_F(WeakenedSearch, NoMoveTakesMoreNodesThanItsLevelAllows) {
  const char* const positions[] = {
      "position startpos",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "position fen rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  const std::regex nodes(R"( nodes (\d+) )");
  for (const int elo : {1350, 1400, 1550, 1700}) {
    const uint64_t limit = strength_level(elo).nodes;
    fresh();
    talk({"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value " + std::to_string(elo)});
    for (const char* position : positions) {
      SCOPED_TRACE(std::to_string(elo) + ", " + position);
      const std::string out = talk({position, "go depth 30"});
      uint64_t most = 0;
      for (auto it = std::sregex_iterator(out.begin(), out.end(), nodes); it != std::sregex_iterator(); ++it)
        most = std::max<uint64_t>(most, std::stoull((*it)[1]));
      EXPECT_LE(most, limit) << out;
      EXPECT_GE(most, limit * 3 / 4) << out;
    }
  }
}

}  // namespace
}  // namespace valmo
