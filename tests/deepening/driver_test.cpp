// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The search driver and the root move loop, mostly through the real binary: the shape of
// everything a search prints, checked line by line against an independent move generator;
// mates and stalemates at the root; mates found; the side-to-move score; "go depth 0"; the
// order of the root moves between iterations and searches; and the root loop itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "deepening/iterative_deepening.h"
#include "engine_session.h"
#include "hash/hash.h"
#include "protocol_texts.h"
#include "rules.h"
#include "search/ordering.h"
#include "search/records.h"
#include "search_fixture.h"

namespace valmo {
namespace {

namespace rules = testing::rules;

using testing::READYOK;
using testing::UCI_REPLY;

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// What an "info" line with a principal variation says.
struct InfoLine {
  unsigned depth = 0, seldepth = 0;
  bool mate = false;
  long value = 0;  // centipawns, or the mate number
  long nodes = 0;
  std::vector<std::string> pv;
};

// "info  [nps N ]depth D seldepth L score (cp|mate) S nodes N pv m1 m2 ... " with the blank
// after the last move.
bool parse_info(const std::string& line, bool iteration, InfoLine& info) {
  static const std::regex per_move(R"(^info  depth (\d+) seldepth (\d+) score (cp|mate) (-?\d+) nodes (-?\d+) pv ((?:\S+ )*)$)");
  static const std::regex per_iteration(
      R"(^info  nps \d+ depth (\d+) seldepth (\d+) score (cp|mate) (-?\d+) nodes (-?\d+) pv ((?:\S+ )*)$)");
  std::smatch m;
  if (!std::regex_match(line, m, iteration ? per_iteration : per_move)) return false;
  info.depth = unsigned(std::stoul(m[1]));
  info.seldepth = unsigned(std::stoul(m[2]));
  info.mate = m[3] == "mate";
  info.value = std::stol(m[4]);
  info.nodes = std::stol(m[5]);
  info.pv = words(m[6]);
  return true;
}

// The per-move line rule carries from line to line and from search to search.
struct Carry {
  bool mate = false;
  long value = 0;  // program start: score 0
  unsigned depth = 0;
};

struct Report {
  std::vector<InfoLine> iterations;
  std::vector<std::vector<std::string>> currmoves;  // per iteration, in order
  std::string bestmove;
};

// Plays a line from the root; false if some move is not legal there.
bool plays(rules::Position pos, const std::vector<std::string>& line, rules::Position* end = nullptr) {
  for (const std::string& m : line)
    if (!rules::play(pos, m)) return false;
  if (end) *end = pos;
  return true;
}

// Checks one search's output, every line of it, from the line after the go command to the
// "bestmove" line, for a search that ran to its end (no stop).
Report check_search(const std::vector<std::string>& lines, size_t& at, const rules::Position& root, Carry& carry) {
  Report r;
  std::vector<std::string> legal_squares;
  for (const std::string& m : rules::legal_moves(root)) legal_squares.push_back(m.substr(0, 4));
  std::sort(legal_squares.begin(), legal_squares.end());

  static const std::regex currmove(R"(^info currmove ([a-h][1-8][a-h][1-8]) currmovenumber (\d+) depth (\d+)$)");
  std::vector<std::string> block;  // what followed the last currmove line
  std::vector<std::string> current;
  auto close_block = [&]() {
    if (current.empty()) return;
    const unsigned depth = unsigned(r.iterations.size() + 1);
    const std::string& move = current.back();
    InfoLine info;
    const bool blank_first = !block.empty() && block[0].empty();
    const size_t full_at = blank_first ? 1 : 0;
    const bool has_full = block.size() == full_at + 1;
    EXPECT_TRUE(block.size() == full_at || has_full) << "after currmove " << move << ": " << block.size() << " lines";
    if (!has_full) {
      EXPECT_TRUE(blank_first) << "after currmove " << move << ": nothing printed";
      EXPECT_EQ(depth, carry.depth) << "an empty line alone needs an unchanged score at the same depth";
    } else {
      EXPECT_TRUE(parse_info(block[full_at], false, info)) << block[full_at];
      EXPECT_EQ(info.depth, depth) << block[full_at];
      EXPECT_EQ(info.seldepth, info.pv.size()) << block[full_at];
      EXPECT_EQ(info.nodes, long(current.size())) << "the legal root moves searched so far: " << block[full_at];
      EXPECT_TRUE(plays(root, info.pv)) << block[full_at];
      EXPECT_TRUE(!info.pv.empty() && info.pv[0].substr(0, 4) == move) << "the line of the move that became best";
      if (!info.mate && !carry.mate) {
        if (blank_first) {
          EXPECT_EQ(info.value, carry.value) << block[full_at];
          EXPECT_NE(depth, carry.depth) << block[full_at];
        } else {
          EXPECT_NE(info.value, carry.value) << block[full_at];
        }
      }
      carry = {info.mate, info.value, depth};
    }
    block.clear();
  };

  for (; at < lines.size(); ++at) {
    const std::string& line = lines[at];
    std::smatch m;
    if (std::regex_match(line, m, currmove)) {
      close_block();
      EXPECT_EQ(std::stoul(m[2]), current.size() + 1) << line;
      EXPECT_EQ(std::stoul(m[3]), r.iterations.size() + 1) << line;
      current.push_back(m[1]);
    } else if (line.empty() || line.rfind("info  depth ", 0) == 0) {
      EXPECT_FALSE(current.empty()) << "per-move output before any currmove: " << line;
      block.push_back(line);
    } else if (line.rfind("info  nps ", 0) == 0) {
      close_block();
      InfoLine info;
      EXPECT_TRUE(parse_info(line, true, info)) << line;
      EXPECT_EQ(info.depth, r.iterations.size() + 1) << line;
      EXPECT_EQ(info.seldepth, info.pv.size()) << line;
      rules::Position end;
      EXPECT_TRUE(plays(root, info.pv, &end)) << line;
      if (info.mate) {
        EXPECT_EQ(rules::outcome(end), rules::Outcome::Checkmate) << "a mate line ends in mate: " << line;
        const long plies = long(info.pv.size());
        EXPECT_EQ(info.value, plies % 2 ? plies : -plies) << line;
      }
      std::vector<std::string> sorted = current;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, legal_squares) << "each legal root move is announced once, at depth " << info.depth;
      if (!r.iterations.empty() && !r.iterations.back().pv.empty() && !current.empty()) {
        EXPECT_EQ(current[0], r.iterations.back().pv[0].substr(0, 4)) << "the previous best move goes first";
      }
      if (!r.iterations.empty()) {
        EXPECT_FALSE(r.iterations.back().mate) << "no iteration after a mate";
      }
      r.iterations.push_back(info);
      r.currmoves.push_back(current);
      current.clear();
    } else if (line.rfind("bestmove ", 0) == 0) {
      EXPECT_TRUE(current.empty()) << "bestmove inside an iteration";
      r.bestmove = line.substr(9);
      if (legal_squares.empty()) {
        EXPECT_EQ(r.bestmove, "(none)");
      } else {
        EXPECT_TRUE(rules::is_legal(root, r.bestmove)) << line;
        if (!r.iterations.empty() && !r.iterations.back().pv.empty()) {
          EXPECT_EQ(r.bestmove, r.iterations.back().pv[0]) << line;
        }
      }
      ++at;
      return r;
    } else {
      ADD_FAILURE() << "unexpected line in a search: \"" << line << "\"";
    }
  }
  ADD_FAILURE() << "no bestmove line";
  return r;
}

// Runs "uci", the position and the go lines in a fresh process and checks every search.
std::vector<Report> run_searches(const std::string& fen, const std::vector<std::string>& go_lines) {
  std::string input = "uci\nposition fen " + fen + "\n";
  for (const std::string& g : go_lines) input += g + "\n";
  const testing::ProcessResult r = testing::run_process(testing::engine_path(), {}, input, 120);
  EXPECT_EQ(r.status, 0) << fen;
  EXPECT_EQ(r.output.substr(0, std::strlen(UCI_REPLY)), UCI_REPLY) << fen;
  const std::optional<rules::Position> root = rules::Position::from_fen(fen);
  EXPECT_TRUE(root.has_value()) << fen;
  std::vector<Report> reports;
  if (!root) return reports;
  const std::vector<std::string> lines = testing::split_lines(r.output.substr(std::strlen(UCI_REPLY)));
  size_t at = 0;
  Carry carry;
  for (size_t i = 0; i < go_lines.size(); ++i) {
    SCOPED_TRACE(fen + " / " + go_lines[i]);
    reports.push_back(check_search(lines, at, *root, carry));
  }
  EXPECT_EQ(at, lines.size()) << "nothing after the last search";
  return reports;
}

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(SearchOutput, EveryLineOfASearchHasItsShapeOnVariedPositions) {
  struct Case {
    const char* fen;
    unsigned depth;
  };
  const Case cases[] = {
      {START, 5},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1", 4},
      {"r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1", 4},
      {"rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3", 4},  // black in check
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", 4},                               // white in check
      {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 8},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6},
  };
  for (const Case& c : cases) {
    const std::vector<Report> reports = run_searches(c.fen, {"go depth " + std::to_string(c.depth)});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].iterations.size(), c.depth) << c.fen;
  }
}

TEST(SearchOutput, DepthOneInTheStartPosition) {
  const std::vector<Report> reports = run_searches(START, {"go depth 1"});
  ASSERT_EQ(reports.size(), 1u);
  const Report& r = reports[0];
  ASSERT_EQ(r.iterations.size(), 1u);
  EXPECT_EQ(r.currmoves[0].size(), 20u);
  const testing::ProcessResult p =
      testing::run_process(testing::engine_path(), {}, "uci\nposition startpos\ngo depth 1\n");
  // The 20 root moves plus the depth-1 searches, which are all at their horizon.
  static const std::regex line(R"(^info  nps \d+ depth 1 seldepth 1 score cp -?\d+ nodes 20 pv [a-h][1-8][a-h][1-8] $)");
  unsigned matching = 0;
  for (const std::string& l : testing::split_lines(p.output)) matching += std::regex_match(l, line);
  EXPECT_EQ(matching, 1u) << p.output;
}

TEST(SearchOutput, MateAndStalemateAtTheRoot) {
  struct Case {
    const char* name;
    const char* position;
    const char* go;
    const char* expected;  // after the handshake
  };
  const Case cases[] = {
      {"white to move is mated", "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
       "go depth 5", "info  nps 0 depth 1 seldepth 0 score mate 0 nodes 0 pv \nbestmove (none)\n"},
      {"black to move is mated", "position fen rnbqkbnr/ppppp2p/5p2/6pQ/3PP3/8/PPP2PPP/RNB1KBNR b KQkq - 1 3",
       "go infinite", "info  nps 0 depth 1 seldepth 0 score mate 0 nodes 0 pv \nbestmove (none)\n"},
      {"black to move is stalemated", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3",
       "info  nps 0 depth 1 seldepth 0 score cp 0 nodes 0 pv \n"
       "info  nps 0 depth 2 seldepth 0 score cp 0 nodes 0 pv \n"
       "info  nps 0 depth 3 seldepth 0 score cp 0 nodes 0 pv \nbestmove (none)\n"},
      {"white to move is stalemated", "position fen K7/8/1q6/8/8/8/8/7k w - - 0 1", "go depth 2",
       "info  nps 0 depth 1 seldepth 0 score cp 0 nodes 0 pv \n"
       "info  nps 0 depth 2 seldepth 0 score cp 0 nodes 0 pv \nbestmove (none)\n"},
      {"no legal move and depth 0", "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 0", "bestmove (none)\n"},
  };
  for (const Case& c : cases) {
    const testing::ProcessResult r = testing::run_process(
        testing::engine_path(), {}, std::string("uci\n") + c.position + "\n" + c.go + "\nisready\n");
    EXPECT_EQ(r.output, std::string(UCI_REPLY) + c.expected + READYOK) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

// Before "uci" there is no table: the first iteration's probe for the root's move ends the
// program; a search without iterations does not probe.
TEST(SearchOutput, WithoutATableTheFirstIterationEndsTheProgram) {
  struct Case {
    const char* input;
    const char* expected;
    int status;
  };
  const Case cases[] = {
      {"position startpos\ngo depth 2\nisready\n", "Hash::look_hash_move  p_hash_moves == NULL \n", 1},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\ngo infinite\nisready\n",
       "Hash::look_hash_move  p_hash_moves == NULL \n", 1},
      {"position startpos\ngo depth 0\nisready\n", "bestmove b1a3\nreadyok \n\n", 0},
  };
  for (const Case& c : cases) {
    const testing::ProcessResult r = testing::run_process(testing::engine_path(), {}, c.input);
    EXPECT_EQ(r.output, c.expected) << c.input;
    EXPECT_EQ(r.status, c.status) << c.input;
  }
}

// The line of a mate ends in mate (checked with the independent rules), its number is the
// number of plies in it, counted for the side to move, and deepening stops there.
TEST(SearchOutput, AMateFoundIsReportedWithTheLengthOfItsLineAndEndsTheSearch) {
  struct Case {
    const char* fen;
    long mate;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1},
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 1},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 3},
      {"7r/8/8/8/8/2k5/8/K7 b - - 0 1", 3},
      {"K7/2k5/8/8/8/8/8/1q6 w - - 0 1", -2},
  };
  for (const Case& c : cases) {
    const std::vector<Report> reports = run_searches(c.fen, {"go depth 8"});
    ASSERT_EQ(reports.size(), 1u);
    const Report& r = reports[0];
    ASSERT_FALSE(r.iterations.empty());
    const InfoLine& last = r.iterations.back();
    EXPECT_TRUE(last.mate) << c.fen;
    EXPECT_EQ(last.value, c.mate) << c.fen;
    EXPECT_LT(r.iterations.size(), 8u) << c.fen;
  }
}

TEST(SearchOutput, TheScoreIsSeenFromTheSideToMove) {
  struct Case {
    const char* fen;
    int sign;
  };
  const Case cases[] = {
      {"q3k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1", -1},
      {"q3k3/pppp4/8/8/8/8/PPPP4/4K3 b - - 0 1", 1},
      {"4k3/pppp4/8/8/8/8/PPPP4/Q3K3 w - - 0 1", 1},
      {"4k3/pppp4/8/8/8/8/PPPP4/Q3K3 b - - 0 1", -1},
  };
  for (const Case& c : cases) {
    const std::vector<Report> reports = run_searches(c.fen, {"go depth 3"});
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].iterations.size(), 3u);
    for (const InfoLine& info : reports[0].iterations) {
      EXPECT_FALSE(info.mate);
      EXPECT_GT(info.value * c.sign, 500) << c.fen;
    }
  }
}

// With depth 0 no iteration runs; the best move is the one the first iteration would search
// first: the first legal root move, or the table's move for this position.
TEST(SearchOutput, DepthZeroNamesTheMoveTheFirstIterationWouldSearchFirst) {
  auto first_currmove = [](const std::string& position) {
    const testing::ProcessResult r =
        testing::run_process(testing::engine_path(), {}, "uci\n" + position + "\ngo depth 1\n");
    const size_t at = r.output.find("info currmove ");
    return at == std::string::npos ? std::string() : r.output.substr(at + 14, 4);
  };
  struct Case {
    const char* name;
    std::string script;  // after "uci"
    std::string expected;
  };
  const std::string in_check = "position fen 4k3/8/8/8/8/8/3q4/4K3 w - - 0 1";  // early entries illegal
  const std::string attacked = "position fen 3rkr2/8/8/8/8/8/8/N3K3 w - - 0 1";  // the first king steps are illegal
  // Generation lists the pawn capture first; the capture sort puts the queen capture first.
  const std::string captures = "position fen 4k3/8/8/3p3q/4P3/8/8/3QK3 w - - 0 1";
  const Case cases[] = {
      {"start position", "position startpos\ngo depth 0", first_currmove("position startpos")},
      {"captures sorted", captures + "\ngo depth 0", "d1h5"},
      {"in check", in_check + "\ngo depth 0", first_currmove(in_check)},
      {"illegal first entries", attacked + "\ngo depth 0", first_currmove(attacked)},
      {"after a search of the same position", "position startpos\ngo depth 3\nposition startpos\ngo depth 0", ""},
      {"after a search of another position", "position startpos\ngo depth 3\n" + in_check + "\ngo depth 0",
       first_currmove(in_check)},
      // The last line is the other position's; the table still holds this one's best move.
      {"the table's move for the position", captures + "\ngo depth 3\n" + in_check + "\ngo depth 2\n" + captures +
       "\ngo depth 0", ""},
  };
  for (const Case& c : cases) {
    const testing::ProcessResult r = testing::run_process(testing::engine_path(), {}, "uci\n" + c.script + "\n");
    const std::vector<std::string> lines = testing::split_lines(r.output);
    ASSERT_FALSE(lines.empty()) << c.name;
    const std::string& last = lines.back();
    ASSERT_EQ(last.rfind("bestmove ", 0), 0u) << c.name;
    std::string expected = c.expected;
    if (expected.empty()) {
      // The previous search's best move.
      const size_t first = r.output.find("bestmove ");
      expected = r.output.substr(first + 9, r.output.find('\n', first) - first - 9);
    }
    EXPECT_EQ(last, "bestmove " + expected) << c.name;
    EXPECT_EQ(r.output.find("ERROR"), std::string::npos) << c.name;
  }
  // Nothing but the best move is printed, and it is legal.
  const testing::ProcessResult r = testing::run_process(testing::engine_path(), {}, "uci\n" + attacked + "\ngo depth 0\n");
  EXPECT_EQ(r.output, std::string(UCI_REPLY) + "bestmove e1e2\n");
}

TEST(SearchOutput, ASecondSearchOfThePositionStartsWithTheFirstSearchsBestMove) {
  const char* fens[] = {START, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"};
  for (const char* fen : fens) {
    const std::vector<Report> reports = run_searches(fen, {"go depth 4", "go depth 2"});
    ASSERT_EQ(reports.size(), 2u);
    ASSERT_FALSE(reports[1].currmoves.empty());
    EXPECT_EQ(reports[1].currmoves[0][0], reports[0].bestmove.substr(0, 4)) << fen;
  }
}

// Each iteration line shows its own total less the previous iteration's (the first its own
// total), in 32 bits, so the figures add up to the last iteration's total.
TEST(SearchOutput, IterationNodeFiguresAreDifferencesOfTheIterationTotals) {
  const char* scripts[] = {
      "uci\nposition startpos\ngo depth 8\n",
      "uci\nposition fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\ngo depth 5\n",
      "uci\nposition fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\ngo depth 9\n",
  };
  for (const char* script : scripts) {
    const auto valmo = std::make_unique<ValmoEngine>();
    const testing::SessionResult s = testing::run_session_on(*valmo, script);
    const uint32_t last_total = uint32_t(valmo->engine.search.root_nodes + valmo->engine.search.nodes);
    uint32_t sum = 0;
    unsigned iterations = 0;
    for (const std::string& line : testing::split_lines(s.output)) {
      InfoLine info;
      if (!parse_info(line, true, info)) continue;
      sum += uint32_t(int32_t(info.nodes));
      ++iterations;
    }
    EXPECT_GT(iterations, 4u) << script;
    EXPECT_EQ(sum, last_total) << script;
  }
}

// The driver gives the board back as it found it; it only sets the material fields and
// recomputes the key.
// A stop reached deep in an iteration hands lines up the stack that other branches wrote; the
// cut-short iteration reports only the part of its line that can be played. Each poll reads one
// line, so k "isready" lines before the "stop" put it at the (k + 1)-th poll; in this endgame
// the third "isready" lands it where the line ran on into a king move next to the other king.
TEST(SearchOutput, ACutShortIterationReportsOnlyThePlayableBeginningOfItsLine) {
  const char* fen = "8/8/1p2k1p1/3p3p/1p1P1P1P/1P2PK2/8/8 w - - 3 54";
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    std::string input = std::string("uci\nposition fen ") + fen + "\ngo infinite\n";
    for (int i = 0; i < k; ++i) input += "isready\n";
    const testing::SessionResult r = testing::run_session(input + "stop\n");
    const std::vector<std::string> lines = testing::split_lines(r.output);
    std::string last;
    for (const std::string& line : lines)
      if (line.rfind("info  nps", 0) == 0) last = line;
    ASSERT_NE(last.find(" pv "), std::string::npos) << r.output;
    rules::Position pos = *rules::Position::from_fen(fen);
    std::istringstream pv(last.substr(last.find(" pv ") + 4));
    unsigned length = 0;
    for (std::string move; pv >> move; ++length) ASSERT_TRUE(rules::play(pos, move)) << move << " in: " << last;
    EXPECT_NE(last.find(" seldepth " + std::to_string(length) + " "), std::string::npos) << last;
  }
}

// Once the stop flag is up, a root move whose search it cut short, and every move after it,
// decide nothing: the bestmove is the move of the last line reported, that line is one of
// fully searched moves (never a "score cp 0" for a search that did not happen) and no self-test
// fires. In these positions the side to move stands far below 0, where a move that was never
// searched, returning 0, would have looked best. Each poll reads one line, so k "isready"
// lines put the stop at the (k + 1)-th poll; both programs.
TEST(SearchOutput, OnlyRootMovesSearchedBeforeTheStopDecide) {
  const char* fens[] = {
      "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",  // black a queen down
      "r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/4K3 w kq - 0 1",        // white has only pawns
      "6k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - - 0 1",                   // white a queen against a rook
  };
  for (const bool standard : {false, true}) {
    for (const char* fen : fens) {
      for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(std::string(standard ? "valmo-uci " : "valmo ") + fen + " stop at poll " + std::to_string(k + 1));
        std::string input = std::string("uci\nposition fen ") + fen + "\ngo infinite\n";
        for (int i = 0; i < k; ++i) input += "isready\n";
        input += "stop\n";
        const std::string output = standard ? testing::run_process(testing::standard_engine_path(), {}, input).output
                                            : testing::run_session(input).output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        std::string last, bestmove;
        for (const std::string& line : testing::split_lines(output)) {
          if (line.rfind(standard ? "info depth " : "info  nps ", 0) == 0) last = line;
          if (line.rfind("bestmove ", 0) == 0) bestmove = words(line.substr(9)).at(0);
        }
        ASSERT_NE(last.find(" pv "), std::string::npos) << output;
        EXPECT_EQ(last.find(" score cp 0 "), std::string::npos) << last;
        const std::vector<std::string> pv = words(last.substr(last.find(" pv ") + 4));
        ASSERT_FALSE(pv.empty()) << last;
        EXPECT_EQ(bestmove, pv[0]) << last;
      }
    }
  }
}

TEST(SearchOutput, TheBoardIsLeftAsItWasGiven) {
  const char* positions[] = {
      "position startpos moves e2e4 c7c5 g1f3 d7d6",
      "position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",
  };
  for (const char* position : positions) {
    Bitboard before, after;
    testing::run_session(std::string("uci\n") + position + "\n", &before);
    testing::run_session(std::string("uci\n") + position + "\ngo depth 5\n", &after);
    compute_material(before);
    EXPECT_EQ(0, std::memcmp(&before, &after, offsetof(Bitboard, value_black_material) + sizeof(uint16_t))) << position;
  }
}

// The root loop on its own, as the driver runs one iteration.
class RootLoop : public testing::EngineTest {
 protected:
  // Prepares the board and records as the driver does before an iteration.
  void prepare(const std::string& fen) {
    send("position fen " + fen);
    compute_material(board);
    compute_hash_key(board);
    root_key = board.hash_key;
    testing::start_search_records(engine.search, root_key);
    engine.table.new_search_hash();
    engine.search.root_nodes = 0;
    list = MoveList{};
    generate_all(list, board);
    sort_captures(list);
    output.take();
  }

  int32_t run(uint8_t depth) {
    const Bitboard copy = board;
    PvLine point{};
    const RootIteration it{list, depth, root_key, copy};
    return (board.colour_move ? root_loop_white(engine.search, board, it, point, valmo_host())
                              : root_loop_black(engine.search, board, it, point, valmo_host()))
        .best;
  }

  bool legal(Move m) {
    Bitboard b = board;
    MoveUndo undo;
    if (board.colour_move) {
      make_move<WHITE>(b, m, undo);
      return !white_king_attacked(b);
    }
    make_move<BLACK>(b, m, undo);
    return !black_king_attacked(b);
  }

  MoveList list;
  uint64_t root_key = 0;
};

TEST_F(RootLoop, ScoresEveryEntryCountsTheLegalOnesAndStoresTheBestAtTheRootKey) {
  const char* fens[] = {
      "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1",                                     // white in check
      "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",      // black in check
      "3rkr2/8/8/8/8/8/8/N3K3 w - - 0 1",                                    // the first king steps are illegal
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
  };
  for (const char* fen : fens) {
    prepare(fen);
    const bool white = board.colour_move == 1;
    const Bitboard before = board;
    const MoveList order = list;
    const int32_t best = run(3);
    EXPECT_EQ(0, std::memcmp(&before, &board, offsetof(Bitboard, value_black_material) + sizeof(uint16_t))) << fen;
    unsigned legal_count = 0;
    int32_t expected_best = white ? -INFINITE_SCORE : INFINITE_SCORE;
    Move best_move = 0;
    for (unsigned i = 0; i < list.move_count; ++i) {
      EXPECT_EQ(list.moves[i], order.moves[i]) << "the loop does not reorder";
      if (!legal(list.moves[i])) {
        EXPECT_EQ(list.scores[i], white ? -1000000 : 1000000) << fen << " entry " << i;
        continue;
      }
      ++legal_count;
      if (white ? list.scores[i] > expected_best : list.scores[i] < expected_best) {
        expected_best = list.scores[i];
        best_move = list.moves[i];
      }
    }
    EXPECT_EQ(engine.search.root_nodes, legal_count) << fen;
    EXPECT_EQ(best, expected_best) << fen;
    ASSERT_GE(engine.search.pv_lines.best_line.length, 1u) << fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.moves[0], best_move) << fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.score_move, best) << fen;
    EXPECT_EQ(engine.search.best_from, move_from(best_move));
    EXPECT_EQ(engine.search.best_to, move_to(best_move));
    const HashEntry& e = engine.table.p_hash_moves[root_key & engine.table.index_mask];
    EXPECT_EQ(e.move_lock, uint32_t(root_key >> 32));
    EXPECT_EQ(e.move, best_move);
    EXPECT_EQ(e.move_depth, 3u);
    EXPECT_EQ(e.score, best);
    EXPECT_EQ(e.bound, BOUND_ALL);
    const std::string text = output.take();
    size_t announced = 0;
    for (size_t at = text.find("info currmove"); at != std::string::npos; at = text.find("info currmove", at + 1))
      ++announced;
    EXPECT_EQ(announced, legal_count) << fen;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
  }
}

// At depth 1 the replies are at their horizon and store nothing, except after a check, which
// gives the reply one more ply.
TEST_F(RootLoop, ARootMoveThatGivesCheckIsSearchedOnePlyDeeper) {
  const char* fens[] = {
      "r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1",
      "r3k2r/8/8/8/3Pp3/8/1p6/R3K2R b KQkq d3 0 1",
      "rnbqkbnr/ppp2ppp/8/3pp3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3",
  };
  for (const char* fen : fens) {
    prepare(fen);
    run(1);
    unsigned checks = 0;
    for (unsigned i = 0; i < list.move_count; ++i) {
      const Move m = list.moves[i];
      if (!legal(m)) continue;
      Bitboard child = board;
      MoveUndo undo;
      bool check;
      if (board.colour_move) {
        make_move<WHITE>(child, m, undo);
        check = black_king_attacked(child) != 0;
      } else {
        make_move<BLACK>(child, m, undo);
        check = white_king_attacked(child) != 0;
      }
      compute_hash_key(child);
      checks += check;
      const HashEntry& e = engine.table.p_hash_moves[child.hash_key & engine.table.index_mask];
      const bool stored = e.move_lock == uint32_t(child.hash_key >> 32);
      EXPECT_EQ(stored, check) << fen << " entry " << i;
      if (stored) {
        EXPECT_EQ(e.move_depth, 1u);
      }
    }
    EXPECT_GT(checks, 0u) << fen;
  }
}

// A stop does not end the loop: every remaining legal move is still announced and counted,
// under the same currmove number, and no per-move line follows. Nothing searched after the
// stop decides: the iteration keeps the line it was handed, the one kept from the iteration
// before, and stores nothing at the root key.
TEST_F(RootLoop, AfterAStopEveryMoveIsStillAnnouncedUnderTheSameNumberAndDecidesNothing) {
  for (const char* fen : {START, "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3"}) {
    prepare(fen);
    unsigned legal_count = 0, first_legal = 0;
    for (unsigned i = list.move_count; i-- > 0;)
      if (legal(list.moves[i])) ++legal_count, first_legal = i;
    engine.search.stop_search = 1;
    const Bitboard copy = board;
    PvLine kept{};
    kept.moves[0] = list.moves[first_legal];
    kept.length = 1;
    kept.score_move = 123;
    const RootIteration it{list, 3, root_key, copy};
    const RootOutcome outcome = board.colour_move ? root_loop_white(engine.search, board, it, kept, valmo_host())
                                                  : root_loop_black(engine.search, board, it, kept, valmo_host());
    EXPECT_FALSE(outcome.decided) << fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.length, 1u) << fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.moves[0], list.moves[first_legal]) << fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.score_move, 123) << fen;
    EXPECT_NE(engine.table.p_hash_moves[root_key & engine.table.index_mask].move_lock, uint32_t(root_key >> 32)) << fen;
    EXPECT_EQ(engine.search.root_nodes, legal_count) << fen;
    unsigned announced = 0;
    for (const std::string& line : testing::split_lines(output.take())) {
      EXPECT_EQ(line.rfind("info currmove ", 0), 0u) << line;
      EXPECT_NE(line.find(" currmovenumber 1 depth 3"), std::string::npos) << line;
      ++announced;
    }
    EXPECT_EQ(announced, legal_count) << fen;
  }
}

TEST_F(RootLoop, WithoutALegalMoveTheLoopClosesAnEmptyLineAndStoresNothing) {
  struct Case {
    const char* fen;
    int32_t expected;
  };
  const Case cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", -1000000},
      {"rnbqkbnr/ppppp2p/5p2/6pQ/3PP3/8/PPP2PPP/RNB1KBNR b KQkq - 1 3", 1000000},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
      {"K7/8/1q6/8/8/8/8/7k w - - 0 1", 0},
  };
  for (const Case& c : cases) {
    prepare(c.fen);
    engine.search.pv_lines.best_line.length = 5;
    EXPECT_EQ(run(2), c.expected) << c.fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.length, 0u) << c.fen;
    EXPECT_EQ(engine.search.pv_lines.best_line.score_move, c.expected) << c.fen;
    EXPECT_EQ(engine.search.root_nodes, 0u);
    EXPECT_EQ(output.take(), "") << c.fen;
    EXPECT_EQ(engine.table.p_hash_moves[root_key & engine.table.index_mask].move_lock, 0u) << c.fen;
  }
}

}  // namespace
}  // namespace valmo
