// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Soak: a few thousand generated hostile command lines thrown at the real binary, a few hundred
// processes of a dozen lines each. Every process must end by itself with status 0 or 1 (never a
// signal, never a sanitizer report), and every "bestmove" it prints must be legal in the
// position of its "go", judged by the independent rules checker.
//
// valmo-uci gets the same treatment held line by line over pipes, as a GUI holds it: hostile
// lines between searches and during them (some written in two pieces, some too long to keep),
// searches that end by themselves (on one limit, or the first of two), weakened ones on odd
// clocks, several lines with node limits, and infinite and pondering ones that must not name
// their move before "stop" (or "ponderhit"), after which "isready" must be answered within a
// second, or that end with the input. No search may print a self-test line, a search on the
// mover's clock names its move within half of it (and a margin), and the bestmove is the move of
// the line reported last unless a weakened search chose another. VALMO_SOAK_SESSIONS sets the
// number of valmo-uci sessions (300 when unset).
//
// Each process gets junk and broken commands, then a well-formed "position" line whose position
// the rules checker knows, more lines that cannot change the board, one "go" whose limits end a
// search soon, and a few trailing lines. The generator keeps a small model of the lines that
// end a process early (quit, the fatal lines, an overlong line), so it knows when a "bestmove"
// must come.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "engine_session.h"
#include "rules.h"
#include "uci/go.h"

namespace valmo::testing {
namespace {

// splitmix64: the same sequence on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return unsigned(next() % n); }
  bool percent(unsigned p) { return below(100) < p; }
  template <typename T>
  const T& pick(const std::vector<T>& v) {
    return v[below(unsigned(v.size()))];
  }

 private:
  uint64_t state_;
};

const std::vector<std::string> COMMAND_WORDS = {"ucinewgame", "uci", "setoption", "isready", "position", "go", "quit"};

bool starts_with(const std::string& s, const std::string& w) { return s.compare(0, w.size(), w) == 0; }

// What the command loop makes of a line: the first command word it begins with, or "".
std::string command_of(const std::string& line) {
  const std::string upto_nul = line.substr(0, line.find('\0'));
  for (const std::string& w : COMMAND_WORDS)
    if (starts_with(upto_nul, w)) return w;
  return "";
}

// The value of an atoi-style number in a line, saturated to 32 bits.
int64_t number_after(const std::string& line, size_t start) {
  size_t i = start;
  while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  int64_t v = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (line[i] - '0'), 1LL << 31);
  v = negative ? -v : v;
  return std::min<int64_t>(v, INT32_MAX);
}

const std::vector<std::string> NUMBERS = {
    "0", "1", "2", "3", "7", "12", "255", "256", "260", "-1", "-5", "-253", "-256", "65536", "65537",
    "2147483647", "2147483648", "-2147483649", "4294967297", "99999999999999999999", "+3", "  4", "12abc",
    "0x10", "1e5", "", "-", "\xff", "3\r", "1500.7"};

const std::vector<std::string> FENS = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "8/P1k5/8/8/8/8/1p4K1/8 w - - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "6Qk/5K2/8/8/8/8/8/8 b - - 0 1",
    "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3QR1K1 w - - 0 1",
    "3qk3/8/8/8/8/8/8/3QK3 b - - 0 1",
};

struct Session {
  std::string input;
  rules::Position position;  // the position of the one "go"
  bool bestmove_expected = false;
  bool bestmove_possible = false;
  int lines = 0;
};

class Generator {
 public:
  explicit Generator(uint64_t seed) : random_(seed) {}

  Session session() {
    s_ = Session{};
    uci_seen_ = false;
    ended_ = false;
    if (random_.percent(90)) add("uci");
    for (unsigned i = random_.below(8); i > 0; --i) add(any_line());
    const rules::Position position = known_position();
    for (unsigned i = random_.below(4); i > 0; --i) add(board_keeping_line());
    const std::string go = go_line();
    const bool searches = !ended_ && !ends_program(go);
    add(go);
    bool quit_later = false;
    for (unsigned i = random_.below(4); i > 0; --i) {
      const std::string line = trailing_line();
      quit_later = quit_later || line == "quit";
      add(line);
    }
    s_.position = position;
    s_.bestmove_possible = searches;
    s_.bestmove_expected = searches && !quit_later;  // an exact "quit" read by the search ends it silently
    return s_;
  }

 private:
  void add(const std::string& line) {
    const std::string word = command_of(line);
    if (word == "uci") uci_seen_ = true;
    if (word == "quit" || line.size() > 65533 || ends_program(line)) ended_ = true;
    s_.input += line + "\n";
    ++s_.lines;
  }

  // A go line without any limit, a setoption that resizes before "uci", and a search before
  // "uci" end the program (a depth of 0 runs no iteration and so never needs the table).
  bool ends_program(const std::string& line) const {
    const std::string word = command_of(line);
    if (word == "setoption") {
      const size_t at = line.find("Hash value");
      return !uci_seen_ && at != std::string::npos && at + 11 < line.size() && (number_after(line, at + 11) & 0xFFFF);
    }
    if (word != "go") return false;
    const GoLimits g = parse_go_limits(line.data(), line.size());
    const bool no_limit = uint8_t(g.depth) == 0xFF && g.wtime == -1.0 && g.btime == -1.0 && g.movetime == -1.0 && !g.infinite;
    return no_limit || (!uci_seen_ && !(uint8_t(g.depth) == 0));
  }

  std::string junk(unsigned max_length) {
    static const std::string bytes = std::string("abcdefghKQRBNPkqrbnp12345678/- wxyz0\r\t\x80\xe9\xff") + '\0';
    std::string s;
    for (unsigned n = random_.below(max_length + 1); n > 0; --n) s += bytes[random_.below(unsigned(bytes.size()))];
    return command_of(s).empty() ? s : "x" + s;
  }

  std::string number() { return random_.percent(20) ? std::to_string(random_.below(100000)) : random_.pick(NUMBERS); }

  std::string setoption_line() {
    // Sizes beyond 32 MB are left out: each would allocate its table.
    static const std::vector<std::string> sizes = {"1", "2", "16", "0", "65536", "65537", "-65535", "", "x", "131072"};
    switch (random_.below(4)) {
      case 0: return "setoption name Hash value " + random_.pick(sizes);
      case 1: return "setoption name Hash value";
      case 2: return "setoption name hash value 8";
      default: return "setoption name Threads value " + number();
    }
  }

  // A "position" line that cannot be used: there is no white king in it.
  std::string unusable_position_line() {
    static const std::vector<std::string> fens = {"",  " ", "8/8/8/8/8/8/8/8 w - - 0 1", "k7/8/8/8/8/8/8/8 w",
                                                  "kq6/8/8/8/8/8/8/8 b KQkq e3 0 1 moves e2e4"};
    std::string line = random_.percent(50) ? "position fen " + random_.pick(fens) : "position fen " + junk(80);
    for (char& c : line)
      if (c == 'K') c = 'Q';
    return line;
  }

  std::string board_keeping_line() {
    switch (random_.below(6)) {
      case 0: return junk(40);
      case 1: return random_.percent(50) ? "isready" : "isready" + junk(10);
      case 2: return random_.percent(50) ? "ucinewgame" : "uci" + junk(5);
      case 3: return setoption_line();
      case 4: return unusable_position_line();
      default: return random_.pick(std::vector<std::string>{"stop", "stop\r", "ponderhit", "debug on", " uci", "\r"});
    }
  }

  // Any line but a search; rarely one that ends the program.
  std::string any_line() {
    if (random_.percent(4)) {
      switch (random_.below(4)) {
        case 0: return random_.pick(std::vector<std::string>{"quit", "quit\r", "quitquit"});
        case 1: return random_.pick(std::vector<std::string>{"go", "go ponder", "go movestogo 30", "go winc 100",
                                                             "go depth 255", "go depth 99999999999", "go\r"});
        case 2: return "isready" + std::string(65534 + random_.below(100), ' ');
        default: return "setoption name Hash value 3";
      }
    }
    if (random_.percent(25)) {  // a position line of any sort, mostly usable, with broken moves
      std::string line = random_.percent(50) ? "position startpos" : "position fen " + random_.pick(FENS);
      if (random_.percent(70)) {
        line += " moves";
        for (unsigned i = random_.below(6); i > 0; --i) line += " " + junk(5);
      }
      return line;
    }
    return board_keeping_line();
  }

  // A well-formed position line: a FEN or the start position, then legal moves.
  rules::Position known_position() {
    const bool from_start = random_.percent(40);
    const std::string fen = from_start ? FENS[0] : random_.pick(FENS);
    rules::Position p = *rules::Position::from_fen(fen);
    std::string line = from_start ? "position startpos" : "position fen " + fen;
    const unsigned plies = random_.percent(10) ? 300 + random_.below(400) : random_.below(40);
    std::string moves;
    for (unsigned i = 0; i < plies; ++i) {
      const std::vector<std::string> legal = rules::legal_moves(p);
      if (legal.empty()) break;
      const std::string m = random_.pick(legal);
      rules::play(p, m);
      moves += " " + m;
    }
    if (!moves.empty() || random_.percent(20)) line += " moves" + moves;
    add(line);
    return p;
  }

  // A go line whose search ends soon by itself: a small depth, a short or absent clock, or
  // infinite (which ends with the input). Keywords, junk and huge numbers are mixed in.
  std::string go_line() {
    static const std::vector<std::string> keywords = {"depth", "wtime", "btime", "winc", "binc", "movetime",
                                                      "movestogo", "infinite", "ponder", "nodes", "mate", "searchmoves"};
    for (;;) {
      std::string line = "go";
      for (unsigned n = 1 + random_.below(4); n > 0; --n) {
        line += " " + random_.pick(keywords);
        if (random_.percent(85)) line += " " + number();
      }
      if (random_.percent(10)) line += junk(6);
      if (!uci_seen_) return line;
      if (ends_program(line)) {
        if (random_.percent(30)) return line;  // the fatal line, now and then
        continue;
      }
      const GoLimits g = parse_go_limits(line.data(), line.size());
      // The longest game gives the largest budget; -1.0 would mean no time limit at all.
      const Allotment white = allot(g, 1, 255), black = allot(g, 0, 255);
      const bool by_depth = uint8_t(g.depth) != 0xFF;
      if (by_depth && white.depth_limit <= 4) return line;
      if (!by_depth && g.infinite) return line;
      if (!by_depth && white.time_budget != -1.0 && black.time_budget != -1.0 && white.time_budget <= 0.05 &&
          black.time_budget <= 0.05)
        return line;
    }
  }

  std::string trailing_line() {
    switch (random_.below(5)) {
      case 0: return "stop";
      case 1: return "quit";
      case 2: return "isready";
      default: return random_.percent(50) ? board_keeping_line() : any_line();
    }
  }

  Random random_;
  Session s_;
  bool uci_seen_ = false;
  bool ended_ = false;
};

TEST(Soak, GeneratedHostileSessionsEndCleanlyAndEveryBestmoveIsLegal) {
  Generator generator(20240601);
  int lines = 0, searches = 0;
  for (int n = 0; n < 360; ++n) {
    const Session s = generator.session();
    lines += s.lines;
    const ProcessResult r = run_process(engine_path(), {}, s.input, 120.0);
    SCOPED_TRACE("session " + std::to_string(n) + " input:\n" + s.input.substr(0, 4000));
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status << "\n" << r.errors;
    ASSERT_EQ(r.errors, "");  // a sanitizer report ends the process with status 1 as well
    std::vector<std::string> best;
    for (const std::string& line : split_lines(r.output))
      if (starts_with(line, "bestmove ")) best.push_back(line.substr(9));
    ASSERT_LE(best.size(), s.bestmove_possible ? 1u : 0u) << r.output;
    if (s.bestmove_expected) {
      ASSERT_EQ(best.size(), 1u) << r.output;
    }
    if (best.empty()) continue;
    ++searches;
    const std::vector<std::string> legal = rules::legal_moves(s.position);
    if (legal.empty()) {
      EXPECT_EQ(best[0], "(none)") << rules::fen(s.position);
    } else {
      EXPECT_TRUE(rules::is_legal(s.position, best[0])) << best[0] << " in " << rules::fen(s.position);
    }
  }
  // The generator keeps producing what it is for: thousands of lines, hundreds of searches.
  EXPECT_GT(lines, 3000);
  EXPECT_GT(searches, 150);
}

// ---- valmo-uci ----

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// valmo-uci's command word: the first word up to the first NUL, blanks around it.
std::string standard_word(const std::string& line) {
  const std::string s = line.substr(0, line.find('\0'));
  const size_t start = s.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  return s.substr(start, s.find_first_of(" \t\r", start) - start);
}

const std::vector<std::string> STANDARD_WORDS = {"uci",  "isready", "ucinewgame", "setoption", "position",
                                                 "go",   "quit",    "stop",       "ponderhit"};

bool is_standard_command(const std::string& line) {
  const std::string w = standard_word(line);
  return std::find(STANDARD_WORDS.begin(), STANDARD_WORDS.end(), w) != STANDARD_WORDS.end();
}

// One search of a session: its go line, and whether only "stop" ("ponderhit" too when
// `ponderhit_releases`) lets it name its move.
struct StandardGo {
  std::string line;
  bool held;
  bool ponderhit_releases;
};

class StandardGenerator {
 public:
  explicit StandardGenerator(uint64_t seed) : random_(seed) {}

  Random& random() { return random_; }

  // A line with no command word, bytes of every sort in it.
  std::string junk(unsigned max_length) {
    static const std::string bytes = std::string("abcdefghKQRBNPkqrbnp12345678/- wxyz0\r\t\x80\xe9\xff") + '\0';
    std::string s;
    for (unsigned n = random_.below(max_length + 1); n > 0; --n) s += bytes[random_.below(unsigned(bytes.size()))];
    return is_standard_command(s) ? "x" + s : s;
  }

  std::string number() { return random_.percent(20) ? std::to_string(random_.below(100000)) : random_.pick(NUMBERS); }

  // The options GUIs send, offered or not. The table stays small: a size out of range is
  // clamped, so only those below it are sent (0 and -65535 make 1 MB); a gigabyte's table slows
  // every search past the soak's bounds on a busy machine.
  std::string setoption_line() {
    static const std::vector<std::string> sizes = {"1", "2", "16", "0", "-65535", "", "x"};
    static const std::vector<std::string> names = {"Move Overhead", "move overhead", "MultiPV", "Ponder",
                                                   "UCI_LimitStrength", "UCI_Elo", "Threads", "Clear Hash", ""};
    switch (random_.below(5)) {
      case 0: return "setoption name " + random_.pick(std::vector<std::string>{"Hash", "hash", " HASH "}) +
                     " value " + random_.pick(sizes);
      case 1: return "setoption name Clear Hash";
      case 2: return "setoption name " + random_.pick(names) + " value";
      case 3: return "setoption name value " + number();
      default: return "setoption name " + random_.pick(names) + " value " + number();
    }
  }

  // A line that leaves the board as it is; no search, no end of the program.
  std::string board_keeping_line() {
    switch (random_.below(7)) {
      case 0: return junk(40);
      case 1: return random_.percent(50) ? "isready" : " isready\t" + junk(10);
      case 2: return random_.pick(std::vector<std::string>{"ucinewgame", "uci", " uci\r", "debug on"});
      case 3: return setoption_line();
      case 4: return "position fen 8/8/8/8/8/8/8/8 w - - 0 1";
      case 5: return std::string(65534 + random_.below(2000), random_.percent(50) ? ' ' : 'x');  // dropped whole
      default: return random_.pick(std::vector<std::string>{"stop", "stop\r", "ponderhit", "\r", "", " "});
    }
  }

  // A well-formed position line and its position.
  std::string position_line(rules::Position& p) {
    const bool from_start = random_.percent(40);
    const std::string fen = from_start ? FENS[0] : random_.pick(FENS);
    p = *rules::Position::from_fen(fen);
    std::string line = from_start ? "position startpos" : "position fen " + fen;
    std::string moves;
    for (unsigned i = random_.below(30); i > 0; --i) {
      const std::vector<std::string> legal = rules::legal_moves(p);
      if (legal.empty()) break;
      const std::string m = random_.pick(legal);
      rules::play(p, m);
      moves += " " + m;
    }
    if (!moves.empty()) line += " moves" + moves;
    return line;
  }

  // A limit that ends a search soon: a small depth, a mate, a node limit, a short move time or
  // short clocks (at or below zero too, or with an increment far beyond the clock).
  std::string short_limit() {
    switch (random_.below(6)) {
      case 0: return " depth " + std::to_string(random_.below(5));
      case 1: return " mate " + std::to_string(1 + random_.below(3));
      case 2: return " nodes " + std::to_string(random_.below(30000));
      case 3: return " movetime " + std::to_string(random_.below(150));
      case 4:
        return " wtime " + std::to_string(int(random_.below(1500)) - 200) + " btime " +
               std::to_string(int(random_.below(1500)) - 200) + " winc " + std::to_string(random_.below(40000)) +
               " binc " + std::to_string(random_.below(40000));
      default: {
        std::string line = " wtime " + std::to_string(int(random_.below(1500)) - 200) + " btime " +
                           std::to_string(int(random_.below(1500)) - 200);
        if (random_.percent(50)) line += " winc " + std::to_string(random_.below(100)) + " binc 0";
        if (random_.percent(30)) line += " movestogo " + std::to_string(1 + random_.below(40));
        return line;
      }
    }
  }

  // A limit that alone would let a search run for minutes, of a keyword `line` does not carry
  // (the first of two equal keywords counts), or "" when there is none. Huge clocks only for a
  // full-strength search: a weakened one on them holds its move to an iteration's budget.
  std::string long_limit(bool weakened, const std::string& line) {
    std::vector<std::string> limits;
    if (line.find(" depth ") == std::string::npos && line.find(" mate ") == std::string::npos) {
      limits.push_back(" depth " + std::to_string(30 + random_.below(21)));
      limits.push_back(" mate " + std::to_string(10 + random_.below(20)));
    }
    if (line.find(" movetime ") == std::string::npos)
      limits.push_back(" movetime " + std::to_string(100000 + random_.below(100000)));
    if (!weakened && line.find("time ") == std::string::npos) limits.push_back(" wtime 100000000 btime 100000000");
    return limits.empty() ? "" : random_.pick(limits);
  }

  // A search that ends by itself soon: one short limit, or two limits together of which the
  // first reached ends it, with other words mixed in.
  StandardGo bounded_go(bool weakened) {
    std::string line = "go" + short_limit();
    if (random_.percent(40)) line += short_limit();
    if (random_.percent(40)) {
      const std::string other = long_limit(weakened, line);
      line = random_.percent(50) ? line + other : "go" + other + line.substr(2);
    }
    if (random_.percent(20)) line += " searchmoves e2e4 d2d4";
    if (random_.percent(10)) line += " \t";
    return {line, false, false};
  }

  // The options of a session's searches: several lines, a weakened search (below 1900 with a
  // node limit of its level), a Move Overhead.
  std::vector<std::string> search_options(bool& weakened, bool& level_nodes) {
    std::vector<std::string> lines;
    weakened = random_.percent(30);
    level_nodes = false;
    if (weakened) {
      const unsigned elo = 1350 + random_.below(600);
      level_nodes = elo < 1900;
      lines.push_back("setoption name UCI_LimitStrength value true");
      lines.push_back("setoption name UCI_Elo value " + std::to_string(elo));
    }
    if (random_.percent(30)) lines.push_back("setoption name MultiPV value " + std::to_string(2 + random_.below(5)));
    if (random_.percent(20)) lines.push_back("setoption name Move Overhead value " + std::to_string(random_.below(2000)));
    return lines;
  }

  // A search that waits for "stop": infinite (said, or a go line with no limit), or pondering,
  // with or without other limits; pondering on a short limit, or on any limit with the node
  // limit of a strength level, ends with "ponderhit" too.
  StandardGo held_go(bool level_nodes) {
    static const std::vector<std::string> extra = {"", " nodes 3000", " depth 2", " mate 1", " movetime 10",
                                                   " wtime 500 btime 500", " nodes 0", " searchmoves e2e4",
                                                   " depth 50", " nodes 100000000", " movetime 100000",
                                                   " depth 3 movetime 50", " mate 20 wtime 1000 btime 1000"};
    const unsigned kind = random_.below(4);
    const std::string more = random_.pick(extra);
    if (kind == 0) return {"go" + (more == " searchmoves e2e4" ? more : std::string()), true, false};
    if (kind == 1) return {"go infinite" + more, true, false};
    const bool also_infinite = kind == 3;
    const std::string line = "go ponder" + std::string(also_infinite ? " infinite" : "") + more;
    // "go ponder" with no limit on it is infinite too; after "ponderhit" one with a long limit
    // runs on until "stop".
    const bool limited = more != "" && more != " searchmoves e2e4";
    const bool long_limit = more == " depth 50" || more == " nodes 100000000" || more == " movetime 100000";
    return {line, true, !also_infinite && limited && (!long_limit || level_nodes)};
  }

  // A line sent while a held search runs that does not let it name its move: read by the
  // search, so a position or go line changes nothing.
  std::string line_during_held_search(const StandardGo& go) {
    if (random_.percent(15)) return random_.pick(std::vector<std::string>{"position startpos moves e2e4", "go depth 1",
                                                                         "go infinite", "ucinewgame", "uci"});
    for (;;) {
      const std::string line = board_keeping_line();
      const std::string word = standard_word(line);
      if (word != "stop" && !(word == "ponderhit" && go.ponderhit_releases)) return line;
    }
  }

 private:
  Random random_;
};

// A conversation with valmo-uci held line by line; every wait has a deadline.
class StandardSoakSession {
 public:
  StandardSoakSession() : dir_(make_temp_dir("valmo-uci-soak")), engine_({standard_engine_path()}, dir_) {}
  ~StandardSoakSession() { remove_tree(dir_); }

  bool send(const std::string& line) {
    isready_sent_ += standard_word(line) == "isready";
    return engine_.send(line);
  }
  // A line in two writes with a pause between them.
  bool send_in_pieces(const std::string& line, size_t cut) {
    isready_sent_ += standard_word(line) == "isready";
    if (!engine_.send_text(line.substr(0, cut))) return false;
    std::this_thread::sleep_for(20ms);
    return engine_.send_text(line.substr(cut) + "\n");
  }

  // Reads lines until the deadline or a bestmove line, which is returned.
  std::optional<std::string> bestmove_before(Clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms) return std::nullopt;
      const std::optional<std::string> line = engine_.read_line(left);
      if (!line) return std::nullopt;
      note(*line);
      if (line->rfind("bestmove ", 0) == 0) return line->substr(9, line->find(' ', 9) - 9);
    }
  }
  // The move of the line reported best last ("" before any), and whether a self-test line came.
  const std::string& reported_move() const { return reported_; }
  bool self_test_line_seen() const { return self_test_seen_; }
  void new_search() { reported_.clear(); }
  // Reads until every isready sent so far is answered; false at the deadline.
  bool all_answered_before(Clock::time_point deadline) {
    while (readyok_read_ < isready_sent_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left <= 0ms) return false;
      const std::optional<std::string> line = engine_.read_line(left);
      if (!line) return false;
      note(*line);
      if (line->rfind("bestmove", 0) == 0) return false;
    }
    return true;
  }

  int end(bool by_quit) {
    if (by_quit) engine_.send("quit");
    else engine_.close_input();
    while (const std::optional<std::string> line = engine_.read_line(30s)) note(*line);
    return engine_.wait_exit(30s);
  }
  // Closes the input during a held search: the search names its move, then the program ends.
  std::optional<std::string> end_during_search(int& status) {
    engine_.close_input();
    std::optional<std::string> best = bestmove_before(Clock::now() + 5s);
    status = end(false);
    return best;
  }
  // The end of the conversation, each line cut to 300 bytes (some are 65534 and more).
  std::string tail() const {
    std::string out;
    for (const std::string& line : split_lines(engine_.transcript_tail(60)))
      out += (line.size() > 300 ? line.substr(0, 300) + "... (" + std::to_string(line.size()) + " bytes)" : line) + "\n";
    return out;
  }

 private:
  // Keeps count of the answers to isready, the last reported line's move (the best line's when
  // there are several) and any self-test finding.
  void note(const std::string& line) {
    if (line == "readyok") ++readyok_read_;
    if (line.find("ERROR") != std::string::npos) self_test_seen_ = true;
    const size_t pv = line.find(" pv ");
    if (line.rfind("info ", 0) != 0 || pv == std::string::npos) return;
    if (line.find(" multipv ") != std::string::npos && line.rfind("info multipv 1 ", 0) != 0) return;
    reported_ = line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
  }

  std::string dir_;
  ChildProcess engine_;
  int isready_sent_ = 0, readyok_read_ = 0;
  std::string reported_;
  bool self_test_seen_ = false;
};

// The number of valmo-uci sessions: VALMO_SOAK_SESSIONS, or 300.
int standard_sessions() {
  const char* n = std::getenv("VALMO_SOAK_SESSIONS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 300;
}

// The longest a search on the mover's clock may take to name its move: half of the clock and
// a margin for a busy machine. Without the mover's clock on the line, the 20 s of any search.
Clock::duration bestmove_bound(const std::string& go, bool white_to_move) {
  const size_t at = go.find(white_to_move ? "wtime " : "btime ");
  if (at == std::string::npos) return 20s;
  const int64_t clock = number_after(go, at + 6);
  return std::min<Clock::duration>(20s, std::chrono::milliseconds(std::max<int64_t>(clock, 0) / 2) + 1500ms);
}

TEST(Soak, ValmoUciHeldLineByLineNamesOnlyLegalMovesAndOnlyWhenAllowed) {
  StandardGenerator gen(20261221);
  Random& random = gen.random();
  int searches = 0, held_searches = 0;
  const int sessions = standard_sessions();
  for (int n = 0; n < sessions; ++n) {
    StandardSoakSession s;
    SCOPED_TRACE("session " + std::to_string(n));
    if (random.percent(80)) {
      ASSERT_TRUE(s.send("uci"));
    }
    // The session's options go again before each search: a hostile setoption line between
    // searches may change them.
    bool weakened = false, level_nodes = false;
    const std::vector<std::string> options = gen.search_options(weakened, level_nodes);
    bool ended = false;
    for (unsigned searches_left = 1 + random.below(3); searches_left > 0 && !ended; --searches_left) {
      for (unsigned i = random.below(5); i > 0; --i) ASSERT_TRUE(s.send(gen.board_keeping_line()));
      rules::Position position;
      ASSERT_TRUE(s.send(gen.position_line(position)));
      for (unsigned i = random.below(3); i > 0; --i) ASSERT_TRUE(s.send(gen.board_keeping_line()));
      const bool held = random.percent(50);
      const StandardGo go = held ? gen.held_go(level_nodes) : gen.bounded_go(weakened);
      for (const std::string& option : options) ASSERT_TRUE(s.send(option));
      s.new_search();
      const auto go_sent = Clock::now();
      ASSERT_TRUE(s.send(go.line));
      std::optional<std::string> best;
      if (held) {
        ++held_searches;
        // Lines during the search, some in pieces; none of them lets it name its move.
        const auto hold_until = Clock::now() + std::chrono::milliseconds(50 + random.below(250));
        for (unsigned i = random.below(4); i > 0; --i) {
          const std::string line = gen.line_during_held_search(go);
          if (random.percent(30) && line.size() > 1) {
            ASSERT_TRUE(s.send_in_pieces(line, 1 + random.below(unsigned(line.size() - 1))));
          } else {
            ASSERT_TRUE(s.send(line));
          }
        }
        best = s.bestmove_before(hold_until);
        ASSERT_FALSE(best) << "bestmove before stop after \"" << go.line << "\"\n" << s.tail();
        const bool by_ponderhit = go.ponderhit_releases && random.percent(50);
        const auto stopped = Clock::now();
        if (searches_left == 1 && random.percent(25)) {
          // The input ends during the search: it names its move and the program ends.
          int status = -1;
          best = s.end_during_search(status);
          ASSERT_TRUE(best) << "no bestmove after the end of input\n" << s.tail();
          ASSERT_EQ(status, 0) << s.tail();
          ended = true;
        } else if (by_ponderhit) {
          ASSERT_TRUE(s.send("ponderhit"));
          best = s.bestmove_before(stopped + 20s);  // the search goes on to its limit
          ASSERT_TRUE(best) << "no bestmove after ponderhit on \"" << go.line << "\"\n" << s.tail();
          ASSERT_TRUE(s.send("isready"));
          ASSERT_TRUE(s.all_answered_before(Clock::now() + 1s)) << s.tail();
        } else {
          ASSERT_TRUE(s.send(random.pick(std::vector<std::string>{"stop", " stop\r", "stop now"})));
          ASSERT_TRUE(s.send("isready"));
          best = s.bestmove_before(stopped + 1s);
          ASSERT_TRUE(best) << "no bestmove within a second of stop\n" << s.tail();
          ASSERT_TRUE(s.all_answered_before(stopped + 1s)) << "isready unanswered a second after stop\n" << s.tail();
        }
      } else {
        if (random.percent(40)) {
          ASSERT_TRUE(s.send_in_pieces("isready", 1 + random.below(6)));
        }
        best = s.bestmove_before(go_sent + bestmove_bound(go.line, position.white_to_move));
        ASSERT_TRUE(best) << "no bestmove in time for \"" << go.line << "\"\n" << s.tail();
        if (random.percent(30)) {
          ASSERT_TRUE(s.send("stop"));  // after the search: nothing to stop
        }
      }
      ++searches;
      ASSERT_FALSE(s.self_test_line_seen()) << "a self-test line\n" << s.tail();
      const std::vector<std::string> legal = rules::legal_moves(position);
      if (legal.empty()) {
        EXPECT_EQ(*best, "(none)") << rules::fen(position) << "\n" << s.tail();
      } else {
        EXPECT_TRUE(rules::is_legal(position, *best)) << *best << " in " << rules::fen(position) << "\n" << s.tail();
        if (!weakened && !s.reported_move().empty()) {
          EXPECT_EQ(*best, s.reported_move()) << "bestmove is not the line reported last\n" << s.tail();
        }
      }
    }
    if (!ended) {
      ASSERT_EQ(s.end(random.percent(50)), 0) << s.tail();
    }
    ASSERT_FALSE(s.self_test_line_seen()) << "a self-test line\n" << s.tail();
  }
  // The generator keeps producing what it is for: searches of both kinds, well over one a session.
  EXPECT_GT(searches, sessions * 3 / 2);
  EXPECT_GT(held_searches, sessions * 5 / 8);
}

}  // namespace
}  // namespace valmo::testing
