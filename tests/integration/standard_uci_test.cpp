// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-uci driven through pipes as a GUI drives it: the handshake, commands in any order,
// every go form, isready during a search, mates in moves, and the form of every line (no
// empty line, no trailing blank, single blanks, running node totals). Its searches are
// valmo's: the same bestmove and the same node counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "engine_session.h"

namespace valmo::testing {
namespace {

using namespace std::chrono_literals;

const std::string HANDSHAKE[] = {"id name Valmo " VALMO_VERSION, "id author Tarmil Quent",
                                 "option name Hash type spin default 1 min 1 max 1024",
                                 "option name Clear Hash type button",
                                 "option name MultiPV type spin default 1 min 1 max 64",
                                 "option name Move Overhead type spin default 10 min 0 max 5000",
                                 "option name Ponder type check default false",
                                 "option name UCI_LimitStrength type check default false",
                                 "option name UCI_Elo type spin default 1900 min 1350 max 1900",
                                 "option name Strength Seed type spin default 0 min 0 max 2147483647",
                                 "option name UCI_ShowWDL type check default false",
                                 "uciok"};

const char* const MATE_IN_TWO = "7k/8/5K2/8/8/8/8/R7 w - - 0 1";  // 1. Kg6 (or Kf7) and Ra8 or Rh1 mate
const char* const MATED_IN_ONE = "7k/R7/6K1/8/8/8/8/8 b - - 0 1";  // 1... Kg8 2. Ra8 mate

const std::regex SEARCH_LINE(
    R"(info (?:multipv \d+ )?depth (\d+) seldepth \d+ score (cp|mate) (-?\d+)(?: lowerbound)? nodes (\d+) nps (\d+) hashfull (?:1000|\d{1,3}) time (\d+)( pv( [a-h][1-8][a-h][1-8][qrbn]?)+)?)");
const std::regex CURRMOVE_LINE(R"(info currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber \d+ depth \d+)");
const std::regex BESTMOVE_LINE(R"(bestmove ([a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?|\(none\)))");

struct SearchLine {
  int depth;
  std::string score;  // "cp 12", "mate -1"
  uint64_t nodes, nps, time;
  std::string pv;
};

std::optional<SearchLine> read_search_line(const std::string& line) {
  std::smatch m;
  if (!std::regex_match(line, m, SEARCH_LINE)) return std::nullopt;
  return SearchLine{std::stoi(m[1]), m[2].str() + " " + m[3].str(), std::stoull(m[4]), std::stoull(m[5]),
                    std::stoull(m[6]), m[7].matched ? m[7].str().substr(4) : ""};
}

// The rules every line of valmo-uci keeps. Within one search (up to its bestmove) nodes and
// time never go down, and nps is nodes * 1000 / time (time 0 counting as 1).
void check_form(const std::vector<std::string>& lines, const std::string& context) {
  uint64_t last_nodes = 0, last_time = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(context + "\nline: [" + line + "]");
    ASSERT_FALSE(line.empty()) << "an empty line";
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ') << "a trailing blank";
    EXPECT_EQ(line.find("  "), std::string::npos) << "two blanks in a row";
    EXPECT_EQ(line.find('\r'), std::string::npos);
    if (line.rfind("info ", 0) != 0) {
      if (line.rfind("bestmove", 0) == 0) {
        EXPECT_TRUE(std::regex_match(line, BESTMOVE_LINE));
        last_nodes = last_time = 0;
      }
      continue;
    }
    if (line.rfind("info string ", 0) == 0 || std::regex_match(line, CURRMOVE_LINE)) continue;
    const std::optional<SearchLine> s = read_search_line(line);
    ASSERT_TRUE(s) << "not an info line of the standard form";
    EXPECT_GE(s->nodes, last_nodes) << "nodes went down";
    EXPECT_GE(s->time, last_time) << "time went down";
    EXPECT_EQ(s->nps, s->nodes * 1000 / (s->time > 0 ? s->time : 1));
    last_nodes = s->nodes;
    last_time = s->time;
  }
}

// The lines a GUI waits for: everything but the search's own info lines.
std::vector<std::string> protocol_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    if (line.rfind("info ", 0) != 0 || line.rfind("info string ", 0) == 0) out.push_back(line);
  return out;
}

std::vector<SearchLine> search_lines(const std::vector<std::string>& lines) {
  std::vector<SearchLine> out;
  for (const std::string& line : lines)
    if (const auto s = read_search_line(line)) out.push_back(*s);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\n";
  return s;
}

// "bestmove *" in an expected list stands for any bestmove line.
bool lines_match(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  if (expected.size() != actual.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == "bestmove *" ? !std::regex_match(actual[i], BESTMOVE_LINE) : expected[i] != actual[i])
      return false;
  }
  return true;
}

std::vector<std::string> with_handshake(std::vector<std::string> before, const std::vector<std::string>& after) {
  before.insert(before.end(), std::begin(HANDSHAKE), std::end(HANDSHAKE));
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

// Whole conversations written at once, input closed after them.
TEST(StandardUci, ConversationsGiveTheExpectedLines) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> expected;  // the protocol lines, see protocol_lines
    const char* last_search_line;       // what the last info line of the search holds, or nullptr
    uint64_t min_nodes = 0, max_nodes = UINT64_MAX;  // of the last info line
  };
  const std::string mate_in_two = std::string("position fen ") + MATE_IN_TWO + "\n";
  const std::string mated_in_one = std::string("position fen ") + MATED_IN_ONE + "\n";
  const Case cases[] = {
      {"handshake", "uci\nisready\n", with_handshake({}, {"readyok"}), nullptr},
      {"every command before uci, then uci and a search",
       "isready\nsetoption name Hash value 16\nisready\nucinewgame\nposition startpos moves e2e4\ngo depth 3\n"
       "uci\nisready\nposition startpos\ngo depth 2\n",
       with_handshake({"readyok", "readyok", "bestmove *"}, {"readyok", "bestmove *"}), nullptr},
      {"a search before anything else", "go depth 1\n", {"bestmove *"}, "depth 1 "},
      {"setoption takes any case, clamps with a notice and ignores what it does not know",
       "setoption name hash value 8\nsetoption name HASH value 0\nsetoption name Hash value 2\n"
       "setoption name Ponder value true\nsetoption name value 5\nsetoption\nsetoption name Clear Hash\n"
       "setoption name multipv value 99\nsetoption name Move Overhead value lots\nsetoption name Style value 3\n"
       "isready\n",
       {"info string Hash: 0 is outside 1 to 1024, set to 1", "info string MultiPV: 99 is outside 1 to 64, set to 64",
        "info string Move Overhead: the value is not a number, the option stays as it was", "readyok"},
       nullptr},
      {"stop, ponderhit and unknown lines outside a search go unanswered",
       "stop\nponderhit\ndebug on\nregister later\nfoo\nucifoo\n\n   \nisready\n", {"readyok"}, nullptr},
      {"quit ends the program", "isready\nquit\nisready\n", {"readyok"}, nullptr},
      {"warnings as info string",
       "position startpos moves e2e5\nposition fen 8/8/8/8 w - - 0 1\nposition fen\nisready\n",
       {"info string WARNING ! moves error", "info string WARNING ! fen error", "info string WARNING ! fen error",
        "readyok"},
       nullptr},
      {"lines ending in a carriage return", "isready\r\nposition startpos moves e2e4 e7e5\r\ngo depth 2\r\n",
       {"readyok", "bestmove *"}, "depth 2 "},
      {"go depth", "position startpos\ngo depth 5\n", {"bestmove b1c3 ponder b8c6"},
       "depth 5 seldepth 5 score cp 2 nodes 2267 "},
      {"go movetime", "position startpos moves d2d4\ngo movetime 100\n", {"bestmove *"}, nullptr},
      {"go on the clocks", "position startpos moves e2e4\ngo wtime 3000 btime 3000 winc 100 binc 100 movestogo 20\n",
       {"bestmove *"}, nullptr},
      {"go nodes stops at the limit", "position startpos\ngo nodes 20000\n", {"bestmove b1c3 ponder g8f6"}, "depth 8 ",
       20000, 20000},
      {"go nodes below the first iteration's count ends after the first iteration",
       "position startpos\ngo nodes 5\n", {"bestmove b1c3"}, "depth 1 seldepth 1 score cp 12 nodes 20 "},
      {"go mate: the side to move mates in two moves", mate_in_two + "go mate 2\n", {"bestmove f6g6 ponder h8g8"},
       "depth 3 seldepth 3 score mate 2 "},
      {"go mate 1 searches one ply", mate_in_two + "go mate 1\n", {"bestmove *"}, "depth 1 "},
      {"a mating move names no reply to ponder on", "position fen 7k/8/6K1/8/8/8/8/R7 w - - 0 1\ngo depth 3\n",
       {"bestmove a1a8"}, "score mate 1 "},
      {"the side to move is mated in one", mated_in_one + "go depth 4\n", {"bestmove h8g8 ponder a7a8"},
       "depth 2 seldepth 2 score mate -1 "},
      {"no legal move", "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1\ngo depth 3\n", {"bestmove (none)"},
       "depth 1 seldepth 0 score mate 0 nodes 0 "},
      {"clocks at or below zero move after the first iteration", "position startpos\ngo wtime -1000 btime -1000\n",
       {"bestmove b1c3"}, "depth 1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = run_process(standard_engine_path(), {}, c.input, 60.0);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    ASSERT_TRUE(r.output.empty() || r.output.back() == '\n');
    const std::vector<std::string> lines = split_lines(r.output);
    check_form(lines, r.output);
    EXPECT_TRUE(lines_match(c.expected, protocol_lines(lines)))
        << "expected:\n" << joined(c.expected) << "got:\n" << joined(protocol_lines(lines));
    const std::vector<SearchLine> searched = search_lines(lines);
    if (c.last_search_line) {
      ASSERT_FALSE(searched.empty());
      std::string last;
      for (const std::string& line : lines)
        if (read_search_line(line)) last = line;
      EXPECT_NE(last.find(c.last_search_line), std::string::npos) << last;
      EXPECT_GE(searched.back().nodes, c.min_nodes) << last;
      EXPECT_LE(searched.back().nodes, c.max_nodes) << last;
    }
  }
}

// The same searches as valmo's: valmo prints each iteration's nodes as the difference to the
// iteration before, so the running sum of its figures is each iteration's own count, and
// valmo-uci's total at the end of an iteration is the running sum of those counts.
TEST(StandardUci, SearchesAreValmosWithRunningTotals) {
  const char* const positions[] = {
      "position startpos",
      "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "position fen 6k1/1R3p2/6p1/2Bp3p/3P2q1/P7/1P2rQ1K/5R2 b - - 4 44",
      "position fen 7k/8/5K2/8/8/8/8/R7 w - - 0 1",
  };
  const std::regex valmo_iteration(R"(info  nps \d+ depth (\d+) seldepth \d+ score \S+ -?\d+ nodes (-?\d+) pv .*)");
  for (const char* position : positions) {
    SCOPED_TRACE(position);
    const std::string go = std::string(position) + "\ngo depth 6\n";
    const ProcessResult own = run_process(engine_path(), {}, "uci\n" + go, 120.0);
    const ProcessResult standard = run_process(standard_engine_path(), {}, go, 120.0);
    ASSERT_FALSE(own.timed_out || standard.timed_out);

    std::vector<int64_t> expected_totals;
    int64_t count = 0, total = 0;
    std::string own_bestmove, standard_bestmove;
    for (const std::string& line : split_lines(own.output)) {
      std::smatch m;
      if (std::regex_match(line, m, valmo_iteration)) {
        count += std::stoll(m[2]);
        total += count;
        expected_totals.push_back(total);
      } else if (line.rfind("bestmove", 0) == 0) {
        own_bestmove = line;
      }
    }
    // The last line of each depth is the iteration's.
    std::vector<int64_t> totals;
    int depth = 0;
    std::string last_pv;
    const std::vector<std::string> lines = split_lines(standard.output);
    check_form(lines, standard.output);
    for (const std::string& line : lines) {
      if (const auto s = read_search_line(line)) {
        if (s->depth != depth) totals.push_back(0);
        depth = s->depth;
        totals.back() = int64_t(s->nodes);
        last_pv = s->pv;
      } else if (line.rfind("bestmove", 0) == 0) {
        standard_bestmove = line;
      }
    }
    ASSERT_FALSE(expected_totals.empty());
    EXPECT_EQ(totals, expected_totals);
    // The same move, and the reply of the line it comes from as the move to ponder on.
    std::istringstream pv(last_pv);
    std::string first, reply;
    pv >> first >> reply;
    ASSERT_FALSE(reply.empty()) << last_pv;
    EXPECT_EQ(standard_bestmove, own_bestmove + " ponder " + reply);
  }
}

// hashfull grows through a search and counts only its own stores: the next search starts low
// again in a table the first left well filled.
TEST(StandardUci, HashfullCountsTheTableThisSearchFilled) {
  const ProcessResult r = run_process(standard_engine_path(), {},
                                      "position startpos\ngo depth 9\nposition startpos moves e2e4\ngo depth 2\n");
  ASSERT_FALSE(r.timed_out);
  const std::regex hashfull(R"( hashfull (\d+) )");
  std::vector<std::vector<int>> searches(1);
  for (const std::string& line : split_lines(r.output)) {
    std::smatch m;
    if (std::regex_search(line, m, hashfull)) searches.back().push_back(std::stoi(m[1]));
    if (line.rfind("bestmove", 0) == 0) searches.emplace_back();
  }
  ASSERT_EQ(searches.size(), 3u) << r.output;
  const std::vector<int>& first = searches[0];
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end())) << r.output;
  EXPECT_GT(first.back(), 200) << r.output;  // depth 9 stores about half of the 1 MB table
  ASSERT_FALSE(searches[1].empty());
  EXPECT_LT(searches[1].back(), first.back() / 4) << r.output;
}

// A conversation held line by line, each reply waited for with a deadline.
class Session {
 public:
  explicit Session(const std::string& program = standard_engine_path())
      : dir_(make_temp_dir("valmo-uci")), engine_({program}, dir_) {}
  ~Session() { remove_tree(dir_); }

  void send(const std::string& line) { ASSERT_TRUE(engine_.send(line)) << engine_.transcript_tail(); }
  void send_text(const std::string& text) { ASSERT_TRUE(engine_.send_text(text)) << engine_.transcript_tail(); }

  // Reads lines until one satisfies `wanted`; every line read is kept. False on a deadline or
  // the end of output.
  template <typename Wanted>
  bool read_until(Wanted wanted, std::chrono::milliseconds timeout = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      const std::optional<std::string> line = engine_.read_line(left);
      if (!line) return false;
      lines_.push_back(*line);
      if (wanted(*line)) return true;
    }
  }
  bool read_line_equal(const std::string& text, std::chrono::milliseconds timeout = 60s) {
    return read_until([&](const std::string& l) { return l == text; }, timeout);
  }
  bool read_bestmove(std::chrono::milliseconds timeout = 60s) {
    return read_until([](const std::string& l) { return l.rfind("bestmove", 0) == 0; }, timeout);
  }
  bool read_search_depth(int depth) {
    return read_until([depth](const std::string& l) {
      const auto s = read_search_line(l);
      return s && s->depth >= depth;
    });
  }
  // The same for either program's form: an info line "... depth D seldepth ...".
  bool read_any_form_depth(int depth, std::chrono::milliseconds timeout = 60s) {
    static const std::regex any_form(R"(^info .*\bdepth (\d+) seldepth .*)");
    return read_until(
        [depth](const std::string& l) {
          std::smatch m;
          return std::regex_match(l, m, any_form) && std::stoi(m[1]) >= depth;
        },
        timeout);
  }
  // Reads what comes within `quiet`: the engine must not name a move in that time.
  bool bestmove_within(std::chrono::milliseconds quiet) {
    return read_until([](const std::string& l) { return l.rfind("bestmove", 0) == 0; }, quiet);
  }

  size_t count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& l : lines_) n += l.rfind(prefix, 0) == 0;
    return n;
  }
  const std::vector<std::string>& lines() const { return lines_; }
  std::string tail() const { return engine_.transcript_tail(); }

  // Closes the engine's input, reads the rest and the exit status.
  int end_input() {
    engine_.close_input();
    while (const auto line = engine_.read_line(30s)) lines_.push_back(*line);
    return engine_.wait_exit(30s);
  }

  // Sends quit, reads the rest and the exit status.
  int quit() {
    engine_.send("quit");
    while (const auto line = engine_.read_line(30s)) lines_.push_back(*line);
    return engine_.wait_exit(30s);
  }

 private:
  std::string dir_;
  ChildProcess engine_;
  std::vector<std::string> lines_;
};

// Searches that end only when told: "go infinite", a bare "go" and "go ponder" without
// "ponderhit" give their bestmove on "stop" and not before, also when the search has nothing
// left to do; isready is answered during them.
TEST(StandardUci, SearchesWithoutLimitWaitForStop) {
  struct Case {
    const char* name;
    std::string position;
    const char* go;
    int wait_for_depth;
  };
  const Case cases[] = {
      {"go infinite", "position startpos", "go infinite", 5},
      {"bare go", "position startpos moves e2e4", "go", 5},
      {"go searchmoves alone", "position startpos", "go searchmoves e2e4", 5},
      {"go ponder, then stop", "position startpos moves e2e4", "go ponder wtime 1000 btime 1000 winc 10 binc 10", 5},
      {"go infinite that has found the mate", std::string("position fen ") + MATED_IN_ONE, "go infinite", 2},
      {"go ponder that has found the mate", std::string("position fen ") + MATED_IN_ONE, "go ponder wtime 100 btime 100",
       2},
      // Whatever other limit the line carries.
      {"go infinite with a node limit", "position startpos", "go infinite nodes 20000", 5},
      {"go ponder with a node limit", "position startpos moves e2e4", "go ponder nodes 5000", 4},
      {"go infinite with a depth", "position startpos", "go infinite depth 3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.send(c.position);
    s.send(c.go);
    ASSERT_TRUE(s.read_search_depth(c.wait_for_depth)) << s.tail();
    s.send("isready");
    ASSERT_TRUE(s.read_line_equal("readyok")) << s.tail();
    EXPECT_FALSE(s.bestmove_within(300ms)) << s.tail();
    s.send("stop");
    ASSERT_TRUE(s.read_bestmove()) << s.tail();
    s.send("isready");
    ASSERT_TRUE(s.read_line_equal("readyok")) << s.tail();
    EXPECT_EQ(s.quit(), 0);
    EXPECT_EQ(s.count("bestmove"), 1u) << s.tail();
    check_form(s.lines(), s.tail());
  }
}

// A weakened search answers as the full-strength one does: isready during it, no bestmove
// before stop in an infinite search or before ponderhit in a pondering one.
TEST(StandardUci, AWeakenedSearchAnswersStopIsreadyAndPonderhit) {
  Session s;
  s.send("setoption name UCI_LimitStrength value true");
  s.send("setoption name UCI_Elo value 1350");
  s.send("position startpos moves e2e4");
  s.send("go infinite");
  ASSERT_TRUE(s.read_search_depth(2)) << s.tail();
  s.send("isready");
  ASSERT_TRUE(s.read_line_equal("readyok")) << s.tail();
  EXPECT_FALSE(s.bestmove_within(300ms)) << s.tail();
  s.send("stop");
  ASSERT_TRUE(s.read_bestmove()) << s.tail();
  s.send("go ponder wtime 3000 btime 3000");
  EXPECT_FALSE(s.bestmove_within(500ms)) << s.tail();
  s.send("ponderhit");
  ASSERT_TRUE(s.read_bestmove(30s)) << s.tail();
  EXPECT_EQ(s.quit(), 0);
  EXPECT_EQ(s.count("bestmove"), 2u);
  check_form(s.lines(), s.tail());
}

// "ponderhit" turns a pondering search into the clocked search its go line carried; the clocks
// start then. Without clocks on the line it goes on as an infinite search.
TEST(StandardUci, PonderhitStartsTheCarriedSearch) {
  {
    SCOPED_TRACE("clocked");
    Session s;
    s.send("position startpos moves e2e4");
    s.send("go ponder wtime 2000 btime 2000 winc 0 binc 0");
    ASSERT_TRUE(s.read_search_depth(4)) << s.tail();
    EXPECT_FALSE(s.bestmove_within(1500ms)) << "the clocks ran before ponderhit\n" << s.tail();
    s.send("ponderhit");
    // Half of the clock is 1 s from the ponderhit; the deadline only tells a search on the
    // clocks from one that never ends.
    ASSERT_TRUE(s.read_bestmove(30s)) << s.tail();
    EXPECT_EQ(s.quit(), 0);
    EXPECT_EQ(s.count("bestmove"), 1u);
    check_form(s.lines(), s.tail());
  }
  {
    SCOPED_TRACE("no clocks");
    Session s;
    s.send("position startpos");
    s.send("go ponder");
    ASSERT_TRUE(s.read_search_depth(4)) << s.tail();
    s.send("ponderhit");
    EXPECT_FALSE(s.bestmove_within(500ms)) << s.tail();
    s.send("stop");
    ASSERT_TRUE(s.read_bestmove()) << s.tail();
    EXPECT_EQ(s.quit(), 0);
    EXPECT_EQ(s.count("bestmove"), 1u);
  }
}

// Two games' worth of commands on one engine, isready before each search as GUIs send it, and
// quit during a search: the program ends with status 0 and names no move.
TEST(StandardUci, QuitDuringASearchEndsWithStatusZero) {
  Session s;
  s.send("setoption name Hash value 4");
  s.send("uci");
  ASSERT_TRUE(s.read_line_equal("uciok")) << s.tail();
  for (const char* position : {"position startpos", "position startpos moves e2e4 e7e5 g1f3"}) {
    s.send("ucinewgame");
    s.send(position);
    s.send("isready");
    ASSERT_TRUE(s.read_line_equal("readyok")) << s.tail();
    s.send("go wtime 1000 btime 1000 winc 10 binc 10");
    ASSERT_TRUE(s.read_bestmove()) << s.tail();
  }
  s.send("go infinite");
  ASSERT_TRUE(s.read_search_depth(3)) << s.tail();
  EXPECT_EQ(s.quit(), 0);
  EXPECT_EQ(s.count("bestmove"), 2u) << s.tail();
  check_form(s.lines(), s.tail());
}

// A line that arrives in pieces during a search holds nothing up: the search goes on deeper
// while the piece waits for its newline, and the line acts when it is whole. Both programs.
TEST(LinesInPieces, NeverHoldASearchUp) {
  struct Case {
    const char* name;
    std::string program;
    const char* ready;  // the answer to isready
  };
  const Case cases[] = {
      {"valmo", engine_path(), "readyok "},
      {"valmo-uci", standard_engine_path(), "readyok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.program);
    s.send("uci");
    s.send("position startpos");
    s.send("go infinite");
    ASSERT_TRUE(s.read_any_form_depth(8)) << s.tail();
    s.send_text("isre");
    ASSERT_TRUE(s.read_any_form_depth(11, 30s)) << "the search stood still behind a piece of a line\n" << s.tail();
    s.send_text("ady\nst");
    ASSERT_TRUE(s.read_line_equal(c.ready, 20s)) << s.tail();
    ASSERT_TRUE(s.read_any_form_depth(12, 30s)) << s.tail();
    EXPECT_EQ(s.count("bestmove"), 0u);
    s.send_text("op\n");
    ASSERT_TRUE(s.read_bestmove(20s)) << s.tail();
    s.quit();
  }
}

// A line too long for the reader ends valmo's input, as designed, but valmo-uci drops it whole
// with a notice and reads the lines after it, between searches and during one.
TEST(StandardUci, ALineTooLongIsDroppedAndTheNextLinesAreRead) {
  const std::string long_line(70000, 'x');
  {
    SCOPED_TRACE("between searches");
    const ProcessResult r = run_process(standard_engine_path(), {},
                                        "position startpos\n" + long_line + "\nisready\n" + long_line +
                                            " and more\ngo depth 3\n");
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> lines = split_lines(r.output);
    check_form(lines, r.output);
    EXPECT_TRUE(lines_match({"info string a line of 65534 characters or more was dropped", "readyok",
                             "info string a line of 65534 characters or more was dropped", "bestmove *"},
                            protocol_lines(lines)))
        << joined(protocol_lines(lines));
  }
  {
    SCOPED_TRACE("during a search");
    Session s;
    s.send("position startpos");
    s.send("go infinite");
    ASSERT_TRUE(s.read_search_depth(4)) << s.tail();
    s.send_text(long_line);
    s.send("");
    s.send("isready");
    ASSERT_TRUE(s.read_line_equal("readyok")) << s.tail();
    EXPECT_EQ(s.count("info string a line of 65534"), 1u);
    s.send("stop");
    ASSERT_TRUE(s.read_bestmove()) << s.tail();
    EXPECT_EQ(s.quit(), 0);
  }
}

// "info currmove" lines come only after the first second of a search, and only for moves
// that are searched.
TEST(StandardUci, CurrmoveLinesOnlyAfterTheFirstSecond) {
  Session s;
  s.send("position startpos moves e2e4 e7e5");
  s.send("go movetime 400");
  ASSERT_TRUE(s.read_bestmove()) << s.tail();
  EXPECT_EQ(s.count("info currmove"), 0u) << s.tail();
  const auto go = std::chrono::steady_clock::now();
  s.send("go infinite");
  ASSERT_TRUE(s.read_until([](const std::string& l) { return l.rfind("info currmove", 0) == 0; })) << s.tail();
  EXPECT_GE(std::chrono::steady_clock::now() - go, 1s);
  s.send("stop");
  ASSERT_TRUE(s.read_bestmove()) << s.tail();
  EXPECT_EQ(s.quit(), 0);
  check_form(s.lines(), s.tail());
}


// ---- go lines with several limits ----

using Millis = std::chrono::milliseconds;

Millis since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start);
}

// Every limit of a go line holds and the first one reached ends the search; each pair of
// limits in both orders of which ends first. `value` is what shows the limit that ended it:
// the last depth, the mate announced, at most that many nodes (and a node limit's check every
// thousand or so), or the least time a move time or half a clock less Move Overhead (10 ms)
// takes (0 where the clocks' budget of a few milliseconds ends it). The bound on the wall is generous: only a search that ignored its first limit comes
// near it. valmo keeps its own rules: a depth overrides its move time.
TEST(GoLimits, TheFirstLimitReachedEndsTheSearch) {
  enum class Ends { DEPTH, MATE, NODES, TIME };
  struct Case {
    const char* go;
    Ends ends;
    int value;
    const char* position = "position startpos moves e2e4 e7e5 g1f3 b8c6";
    bool valmo = false;
  };
  const std::string mate_in_two = std::string("position fen ") + MATE_IN_TWO;
  const Case cases[] = {
      {"go depth 3 nodes 100000000", Ends::DEPTH, 3},
      {"go depth 40 nodes 20000", Ends::NODES, 20000},
      {"go depth 3 mate 20", Ends::DEPTH, 3},
      {"go depth 40 mate 2", Ends::MATE, 2, mate_in_two.c_str()},
      {"go depth 3 movetime 100000", Ends::DEPTH, 3},
      {"go depth 40 movetime 200", Ends::TIME, 190},
      {"go depth 3 wtime 100000000 btime 100000000", Ends::DEPTH, 3},
      {"go depth 40 wtime 1000 btime 1000", Ends::TIME, 0},
      {"go depth 40 wtime 1000 btime 1000 winc 30000 binc 30000", Ends::TIME, 495},  // half the clock
      {"go nodes 20000 mate 20", Ends::NODES, 20000},
      {"go nodes 100000000 mate 2", Ends::MATE, 2, mate_in_two.c_str()},
      {"go nodes 20000 movetime 100000", Ends::NODES, 20000},
      {"go nodes 100000000 movetime 200", Ends::TIME, 190},
      {"go nodes 20000 wtime 100000000 btime 100000000", Ends::NODES, 20000},
      {"go nodes 100000000 wtime 1000 btime 1000", Ends::TIME, 0},
      {"go mate 30 movetime 100", Ends::TIME, 90},
      {"go mate 2 movetime 100000", Ends::MATE, 2, mate_in_two.c_str()},
      {"go mate 30 wtime 1000 btime 1000", Ends::TIME, 0},
      {"go mate 2 wtime 100000000 btime 100000000", Ends::MATE, 2, mate_in_two.c_str()},
      {"go movetime 200 wtime 100000000 btime 100000000", Ends::TIME, 190},
      {"go movetime 100000 wtime 1000 btime 1000 winc 30000 binc 30000", Ends::TIME, 495},
      {"go depth 4 movetime 1", Ends::DEPTH, 4, "position startpos moves e2e4 e7e5 g1f3 b8c6", true},
      {"go depth 4 wtime 1 btime 1", Ends::DEPTH, 4, "position startpos moves e2e4 e7e5 g1f3 b8c6", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.valmo ? "valmo: " : "") + c.go);
    Session s(c.valmo ? engine_path() : standard_engine_path());
    if (c.valmo) s.send("uci");
    s.send(c.position);
    const auto go = std::chrono::steady_clock::now();
    s.send(c.go);
    ASSERT_TRUE(s.read_bestmove(5s)) << "no bestmove within 5 s\n" << s.tail();
    const Millis elapsed = since(go);
    static const std::regex any_form(R"(^info .*\bdepth (\d+) seldepth \d+ score (cp|mate) (-?\d+).* nodes (-?\d+).*)");
    int depth = 0;
    std::string score;
    int64_t nodes = 0;
    for (const std::string& line : s.lines()) {
      std::smatch m;
      if (!std::regex_match(line, m, any_form)) continue;
      depth = std::stoi(m[1]);
      score = m[2].str() + " " + m[3].str();
      nodes = std::stoll(m[4]);
    }
    switch (c.ends) {
      case Ends::DEPTH: EXPECT_EQ(depth, c.value) << s.tail(); break;
      case Ends::MATE: EXPECT_EQ(score, "mate " + std::to_string(c.value)) << s.tail(); break;
      case Ends::NODES:
        EXPECT_LE(nodes, c.value) << s.tail();
        EXPECT_LT(depth, 40);
        break;
      case Ends::TIME: EXPECT_GE(elapsed.count(), c.value) << s.tail(); break;
    }
    EXPECT_EQ(s.count("bestmove"), 1u);
    s.quit();
  }
}

// A search that waits for "stop" ends with the input as well, whatever other limit its line
// carries: it names its move then, and the program ends with status 0.
TEST(GoLimits, AHeldSearchEndsWithItsInputWhateverElseItsLineCarries) {
  for (const char* go : {"go infinite depth 50", "go infinite nodes 100000000", "go infinite movetime 100000",
                         "go infinite mate 20", "go infinite depth 2", "go ponder depth 50",
                         "go ponder wtime 100000 btime 100000", "go ponder nodes 2000"}) {
    SCOPED_TRACE(go);
    Session s;
    s.send("position startpos moves d2d4");
    s.send(go);
    ASSERT_TRUE(s.read_search_depth(2)) << s.tail();
    EXPECT_FALSE(s.bestmove_within(200ms)) << s.tail();
    const auto end = std::chrono::steady_clock::now();
    EXPECT_EQ(s.end_input(), 0) << s.tail();
    EXPECT_LT(since(end), 5s) << "the search outlived its input";
    EXPECT_EQ(s.count("bestmove"), 1u) << s.tail();
  }
}

// Whatever the options and limits, no self-test line comes, and the bestmove is the move of the
// line reported best last, or, in a weakened search, the move of one of the lines of its last
// iteration (MultiPV 5 shows them all at 1350). MultiPV with node limits and strength levels
// cut iterations short; the weakened search on the clocks holds its move no longer than half
// its clock less Move Overhead, and answers a node limit of its line at once.
TEST(GoLimits, NoSelfTestLineAndTheBestmoveIsTheReportedOrChosenLine) {
  struct Case {
    std::vector<std::string> options;
    const char* position;
    const char* go;
    Millis bound;
  };
  const std::string weak = "setoption name UCI_LimitStrength value true";
  const char* const game = "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 "
                           "d4b3 c8e6 f2f3 f8e7 d1d2 e8g8 e1c1 b8d7 g2g4 b7b5 g4g5 b5b4 c3e2 f6e8";
  const Case cases[] = {
      {{"setoption name MultiPV value 5"}, "position startpos moves b2b4", "go nodes 160000", 20s},
      {{weak, "setoption name UCI_Elo value 1705", "setoption name Strength Seed value 1"},
       "position startpos moves b2b4", "go depth 20", 20s},
      {{"setoption name MultiPV value 3"}, game, "go depth 20 nodes 60000", 20s},
      {{"setoption name MultiPV value 4"}, "position startpos", "go movetime 300", 20s},
      {{weak, "setoption name UCI_Elo value 1350", "setoption name MultiPV value 5",
        "setoption name Strength Seed value 7"},
       game, "go depth 20", 20s},
      {{weak, "setoption name UCI_Elo value 1850", "setoption name MultiPV value 2",
        "setoption name Strength Seed value 2"},
       "position startpos moves b2b4", "go depth 17 nodes 112866", 20s},
      {{weak, "setoption name UCI_Elo value 1350"}, "position startpos",
       "go wtime 1000 btime 1000 winc 30000 binc 30000", 3s},
      {{weak, "setoption name UCI_Elo value 1671"}, "position startpos", "go nodes 5000 wtime 100000000 btime 100000000",
       3s},
      {{weak, "setoption name UCI_Elo value 1600", "setoption name Move Overhead value 400"}, game,
       "go wtime 1000 btime 1000 winc 5000 binc 5000", 3s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back() + ", " + c.go);
    Session s;
    for (const std::string& option : c.options) s.send(option);
    s.send(c.position);
    const auto go = std::chrono::steady_clock::now();
    s.send(c.go);
    ASSERT_TRUE(s.read_bestmove(c.bound)) << "no bestmove within the bound\n" << s.tail();
    const Millis elapsed = since(go);
    EXPECT_LT(elapsed, c.bound);
    s.send("isready");
    ASSERT_TRUE(s.read_line_equal("readyok")) << s.tail();
    EXPECT_EQ(s.count("info string"), 0u) << "a self-test line\n" << s.tail();
    check_form(s.lines(), s.tail());
    // The moves of the last report's lines of its own depth (a report at a stop goes on with
    // lines of earlier depths), the best first.
    std::vector<std::string> last_lines;
    int last_depth = -1;
    std::string best;
    for (const std::string& line : s.lines()) {
      if (line.rfind("bestmove ", 0) == 0) best = line.substr(9, line.find(' ', 9) - 9);
      const auto l = read_search_line(line);
      if (!l) continue;
      if (line.find(" multipv 1 ") != std::string::npos || line.find(" multipv ") == std::string::npos) {
        last_lines.clear();
        last_depth = l->depth;
      }
      if (l->depth == last_depth) last_lines.push_back(l->pv.substr(0, l->pv.find(' ')));
    }
    ASSERT_FALSE(last_lines.empty()) << s.tail();
    // A weakened search that shows fewer lines than it chooses from may name a line not shown.
    const bool weakened = c.options.front() == weak;
    if (!weakened) {
      EXPECT_EQ(best, last_lines.front()) << s.tail();
    } else if (s.count("info multipv") > 0) {
      EXPECT_NE(std::find(last_lines.begin(), last_lines.end(), best), last_lines.end()) << s.tail();
    }
    s.quit();
  }
}

// Until the first position line valmo-uci searches the initial position, as GUIs expect.
TEST(StandardUci, AGoBeforeAnyPositionSearchesTheInitialPosition) {
  const ProcessResult r = run_process(standard_engine_path(), {}, "go depth 3\nuci\nucinewgame\ngo depth 2\n");
  EXPECT_EQ(r.status, 0);
  const std::regex initial_move(R"(bestmove ([a-h][23][a-h][34]|[bg]1[a-h]3)( ponder ([a-h][67][a-h][56]|[bg]8[a-h]6))?)");
  size_t found = 0;
  for (const std::string& line : split_lines(r.output)) {
    if (line.rfind("bestmove", 0) != 0) continue;
    ++found;
    EXPECT_TRUE(std::regex_match(line, initial_move)) << line;
  }
  EXPECT_EQ(found, 2u) << r.output;
  EXPECT_EQ(r.output.find("score cp 0 nodes 0"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace valmo::testing
