// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-uci's options table and what its options do to a search, in this process: the
// setoption rules (any case, clamped with a notice, refused values, unknown names), Clear Hash,
// MultiPV lines and searchmoves, and MultiPV's first line in the table.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "board/zobrist.h"
#include "engine_session.h"
#include "hash/hash.h"
#include "rules.h"
#include "search/records.h"
#include "search_fixture.h"
#include "uci/command_loop.h"
#include "uci/options.h"
#include "uci/standard_loop.h"

namespace valmo {
namespace {

namespace rules = testing::rules;

using StandardOptionsTest = testing::StandardEngineTest;

TEST_F(StandardOptionsTest, SetoptionFollowsTheTable) {
  struct Case {
    const char* line;
    const char* answer;
    int32_t lines, overhead;
    bool ponder;
  };
  const Case cases[] = {
      {"setoption name multipv value 4", "", 4, 10, false},
      {"setoption name MULTIPV value 0", "info string MultiPV: 0 is outside 1 to 64, set to 1\n", 1, 10, false},
      {"setoption name MultiPV value 65", "info string MultiPV: 65 is outside 1 to 64, set to 64\n", 64, 10, false},
      {"setoption   name   Move Overhead   value  250 ", "", 1, 250, false},
      {"setoption name move overhead value -5", "info string Move Overhead: -5 is outside 0 to 5000, set to 0\n", 1, 0,
       false},
      {"setoption name Move Overhead value soon",
       "info string Move Overhead: the value is not a number, the option stays as it was\n", 1, 10, false},
      {"setoption name Ponder value TRUE", "", 1, 10, true},
      {"setoption name Ponder value maybe",
       "info string Ponder: the value is neither true nor false, the option stays as it was\n", 1, 10, false},
      {"setoption name Threads value 4", "", 1, 10, false},
      {"setoption name MultiPVs value 4", "", 1, 10, false},
      {"setoption name", "", 1, 10, false},
      {"setoption value 3", "", 1, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StandardOptions options;
    set_standard_option(options, c.line);
    EXPECT_EQ(output.take(), c.answer);
    EXPECT_EQ(options.lines, c.lines);
    EXPECT_EQ(options.move_overhead_ms, c.overhead);
    EXPECT_EQ(options.ponder, c.ponder);
  }
}

TEST_F(StandardOptionsTest, TheHandshakeListsTheTable) {
  const std::string reply = talk({"uci"});
  size_t listed = 0;
  for (size_t i = 0; i < STANDARD_OPTION_COUNT; ++i) {
    const std::string name = std::string("option name ") + STANDARD_OPTION_TABLE[i].name + " type ";
    EXPECT_NE(reply.find(name), std::string::npos) << name;
    listed += reply.find(name) != std::string::npos;
  }
  std::istringstream lines(reply);
  size_t option_lines = 0;
  for (std::string line; std::getline(lines, line);) option_lines += line.rfind("option ", 0) == 0;
  EXPECT_EQ(option_lines, listed);
}

TEST_F(StandardOptionsTest, ClearHashEmptiesTheTable) {
  talk({"position startpos", "go depth 5"});
  auto stored = [] {
    size_t n = 0;
    for (uint64_t i = 0; i <= hash_table.index_mask; ++i) n += hash_table.p_hash_moves[i].move_lock != 0;
    return n;
  };
  ASSERT_GT(stored(), 0u);
  EXPECT_EQ(talk({"setoption name Clear Hash"}), "");
  EXPECT_EQ(stored(), 0u);
}

// The lines of each depth: "info multipv K depth D ... pv ...".
struct MultiLine {
  unsigned k, depth;
  std::string score;
  std::vector<std::string> pv;
  bool lower_bound;
};

std::vector<MultiLine> multi_lines(const std::string& output) {
  static const std::regex line(R"(^info multipv (\d+) depth (\d+) seldepth \d+ score (\S+ -?\d+)( lowerbound)? nodes .* pv (.*)$)");
  std::vector<MultiLine> out;
  for (const std::string& l : testing::split_lines(output)) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    MultiLine ml{unsigned(std::stoul(m[1])), unsigned(std::stoul(m[2])), m[3], {}, m[4].matched};
    std::istringstream moves(m[5]);
    for (std::string mv; moves >> mv;) ml.pv.push_back(mv);
    out.push_back(ml);
  }
  return out;
}

// Whether the output's bestmove line names the line's move, and its reply as the move to ponder
// on when the line has one (a line of one move may still name the table's reply).
bool names_line(const std::string& output, const MultiLine& l) {
  const std::string head = "bestmove " + l.pv.at(0);
  if (l.pv.size() > 1) return output.find(head + " ponder " + l.pv[1] + "\n") != std::string::npos;
  return output.find(head + "\n") != std::string::npos || output.find(head + " ponder ") != std::string::npos;
}

// A score's text as a number that orders them: mates beyond every centipawn figure.
long order_of(const std::string& score) {
  const long n = std::stol(score.substr(score.find(' ') + 1));
  if (score.rfind("mate", 0) != 0) return n;
  return n > 0 ? 1000000 - n : -1000000 - n;
}

// Each depth has its lines 1 to n in order, n the smaller of MultiPV and the legal moves, best
// first by their scores, each a line that can be played, no two starting with the same move,
// the first the one the bestmove names.
TEST_F(StandardOptionsTest, MultiPvGivesItsLinesBestFirst) {
  struct Case {
    const char* fen;  // nullptr: the start position
    const char* go;
    int lines;
    unsigned expected;  // lines each depth
    const char* first_score;  // of line 1 at the last depth, "" for any
  };
  const Case cases[] = {
      {nullptr, "go depth 5", 3, 3, ""},
      {nullptr, "go depth 9", 3, 3, ""},  // a later pass scores above an earlier one here
      {nullptr, "go depth 4", 5, 5, ""},
      {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", "go depth 4", 2, 2, "mate 2"},  // two ways to mate in two
      {"7k/R7/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", 3, 1, "mate -1"},  // one legal move
      {nullptr, "go depth 3 searchmoves e2e4 d2d4 zz", 3, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    const std::string position = c.fen ? std::string("position fen ") + c.fen : "position startpos";
    const std::string out =
        talk({"setoption name MultiPV value " + std::to_string(c.lines), position, c.go});
    const std::vector<MultiLine> lines = multi_lines(out);
    ASSERT_FALSE(lines.empty()) << out;
    unsigned depth = 0, expected_k = 1;
    std::set<std::string> firsts;
    for (const MultiLine& l : lines) {
      if (l.depth != depth) {
        if (depth > 0) {
          EXPECT_EQ(expected_k - 1, c.expected) << "depth " << depth;
        }
        depth = l.depth;
        expected_k = 1;
        firsts.clear();
      }
      if (expected_k > 1) {
        EXPECT_GE(order_of(lines[&l - lines.data() - 1].score), order_of(l.score)) << "depth " << l.depth << "\n" << out;
      }
      EXPECT_EQ(l.k, expected_k++);
      EXPECT_TRUE(firsts.insert(l.pv.at(0)).second) << "two lines start with " << l.pv[0];
      rules::Position pos = c.fen ? *rules::Position::from_fen(c.fen) : rules::Position::start();
      for (const std::string& mv : l.pv) ASSERT_TRUE(rules::play(pos, mv)) << mv << "\n" << out;
      if (std::string(c.go).find("searchmoves") != std::string::npos) {
        EXPECT_TRUE(l.pv[0] == "e2e4" || l.pv[0] == "d2d4") << l.pv[0];
      }
    }
    EXPECT_EQ(expected_k - 1, c.expected) << "depth " << depth;
    const MultiLine* first = nullptr;
    for (const MultiLine& l : lines)
      if (l.depth == depth && l.k == 1) first = &l;
    ASSERT_NE(first, nullptr);
    if (*c.first_score) {
      EXPECT_EQ(first->score, c.first_score);
    }
    EXPECT_TRUE(names_line(out, *first)) << out;
  }
}

// With MultiPV 1 the search is the search without the option; with more lines, the table keeps
// the first line's move for the root, so that the next search starts with it.
TEST_F(StandardOptionsTest, MultiPvOneIsTheSearchWithoutItAndTheTableKeepsTheFirstLine) {
  auto without_time = [](std::string s) {
    return std::regex_replace(s, std::regex(" nps \\d+ hashfull \\d+ time \\d+"), "");
  };
  fresh();
  const std::string plain = talk({"position startpos moves e2e4 e7e5", "go depth 7"});
  fresh();
  EXPECT_EQ(without_time(talk({"setoption name MultiPV value 1", "position startpos moves e2e4 e7e5", "go depth 7"})),
            without_time(plain));

  const std::string out = talk({"setoption name MultiPV value 4", "go depth 5"});
  const std::vector<MultiLine> lines = multi_lines(out);
  ASSERT_GE(lines.size(), 4u);
  const std::string first = lines[lines.size() - 4].pv.at(0);
  compute_hash_key(board);
  const HashEntry& e = hash_table.p_hash_moves[board.hash_key & hash_table.index_mask];
  ASSERT_EQ(e.move_lock, uint32_t(board.hash_key >> 32));
  TextLine text;
  append_move(text, e.move);
  EXPECT_EQ(std::string(text.data(), text.size()), first);
}

// A stop in the middle of an iteration's passes: the last report still lists all three lines,
// numbered 1 to 3, best first by their scores. The first is the cut-short depth's best and names
// the bestmove; a line the depth did not reach is the one last reported for its move, at its own
// depth, with its score and bound. Each line can be played and starts with a move of its own.
// Each poll reads one line, so k "isready" lines put the stop at the (k + 1)-th poll.
TEST_F(StandardOptionsTest, AStopAmongTheLinesReportsEveryLineAtItsLastDepth) {
  bool earlier_depths_seen = false;
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    fresh();
    std::string pending;
    for (int i = 0; i < k; ++i) pending += "isready\n";
    pending += "stop\n";
    input_from_memory(pending.data(), pending.size());
    const std::string out = talk({"setoption name MultiPV value 3", "position startpos moves e2e4", "go infinite"});
    const std::vector<MultiLine> lines = multi_lines(out);
    ASSERT_GE(lines.size(), 3u) << out;
    const std::vector<MultiLine> last(lines.end() - 3, lines.end());
    const unsigned depth = last[0].depth;
    std::set<std::string> firsts;
    for (unsigned i = 0; i < 3; ++i) {
      const MultiLine& l = last[i];
      EXPECT_EQ(l.k, i + 1) << out;
      EXPECT_TRUE(firsts.insert(l.pv.at(0)).second) << "two lines start with " << l.pv[0] << "\n" << out;
      rules::Position pos = rules::Position::start();
      ASSERT_TRUE(rules::play(pos, "e2e4"));
      for (const std::string& mv : l.pv) ASSERT_TRUE(rules::play(pos, mv)) << mv << "\n" << out;
    }
    for (unsigned i = 1; i < 3; ++i) {
      const MultiLine& l = last[i];
      EXPECT_LE(l.depth, depth) << out;
      if (i > 1) {
        EXPECT_GE(order_of(last[i - 1].score), order_of(l.score)) << out;
      }
      if (l.depth == depth) continue;
      earlier_depths_seen = true;
      // As it was last reported for its move, at its own depth.
      const MultiLine* reported = nullptr;
      for (auto it = lines.end() - 3; it != lines.begin();)
        if ((--it)->pv.at(0) == l.pv.at(0)) {
          reported = &*it;
          break;
        }
      ASSERT_NE(reported, nullptr) << out;
      EXPECT_EQ(reported->depth, l.depth) << out;
      EXPECT_EQ(reported->score, l.score) << out;
      EXPECT_EQ(reported->lower_bound, l.lower_bound) << out;
      EXPECT_EQ(reported->pv, l.pv) << out;
    }
    EXPECT_TRUE(names_line(out, last[0])) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  }
  EXPECT_TRUE(earlier_depths_seen) << "no stop fell before an iteration's last line";
}

// searchmoves naming no legal move: the search is over all moves, and a notice says so.
TEST_F(StandardOptionsTest, SearchmovesWithoutALegalMoveSearchesAllMoves) {
  const std::string out = talk({"position startpos", "go depth 2 searchmoves e2e5 a1a1"});
  EXPECT_EQ(out.rfind("info string searchmoves names no legal move: all moves are searched\n", 0), 0u) << out;
  EXPECT_NE(out.find("bestmove b1c3 ponder "), std::string::npos) << out;
}

}  // namespace
}  // namespace valmo
