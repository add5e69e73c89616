// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Whole games of the engine against itself, driven the way a tournament manager drives an
// engine: one process for the whole match, "ucinewgame" and "isready" before each game, and for
// every move "position ... moves ..." with the game so far and "go wtime .. btime .. winc ..
// binc ..", with both clocks running on the wall clock. Every bestmove and every principal
// variation printed is checked with the independent rules checker. A game ends by mate,
// stalemate, threefold repetition, the fifty-move rule or a move cap.
//
// Running out of time is counted and shown but is no failure: the engine measures its own
// processor time and the machine running the tests may be busy.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine_session.h"
#include "game_record.h"
#include "rules.h"

namespace valmo::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto REPLY_TIMEOUT = 60s;  // catches a hang; no move is expected to come near it
constexpr int MOVE_CAP = 100;        // plies the engine plays in one game before it is stopped

struct Match {
  const char* name;
  const char* fen;    // nullptr: the start position
  const char* moves;  // opening moves played before the engine takes over, or ""
  int clock_ms;       // each side's clock at the start
  int increment_ms;
  int moves_per_control;  // with a repeating control: moves until the clock is refilled, else 0
};

const Match MATCHES[] = {
    {"start position", nullptr, "", 2000, 20, 0},
    {"open Sicilian", nullptr, "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6", 2000, 20, 0},
    {"queen's gambit, forty moves in three seconds", nullptr, "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6", 3000, 0, 40},
    // En passant is possible at once (e5xd6) and both sides can still castle.
    {"en passant ready", "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "", 2000, 20, 0},
    // Both sides promote within a few moves; then queens, checks and probably a mate or a
    // repetition.
    {"race to promote", "8/1P3k2/8/8/8/8/5p2/1K6 b - - 0 1", "", 3000, 30, 0},
};

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string first_word_after(const std::string& line, const char* keyword) {
  std::istringstream in(line.substr(std::string(keyword).size()));
  std::string word;
  in >> word;
  return word;
}

// The engine's own consistency checks that report a board, key or material not restored by
// the search. These are faults in any search; the other "ERROR" reports can follow a search
// that was cut short (at 20 times its time plan, or at half of the mover's clock) and are only
// counted.
bool reports_corruption(const std::string& line) {
  return starts_with(line, "white test_") || starts_with(line, "ERROR test_eval") || starts_with(line, "ERROR HESH");
}

// The first move of an info line's principal variation that is not legal where it stands, or
// an empty text when the whole line is legal (or there is none).
std::string illegal_pv_move(const rules::Position& root, const std::string& line) {
  const size_t at = line.find(" pv ");
  if (!starts_with(line, "info") || at == std::string::npos) return "";
  rules::Position pos = root;
  std::istringstream moves(line.substr(at + 4));
  for (std::string move; moves >> move;) {
    if (!rules::play(pos, move)) return move;
  }
  return "";
}

class Referee {
 public:
  explicit Referee(ChildProcess& engine) : engine_(engine) {}

  // Reads until a line equal to `wanted` after trailing blanks are dropped.
  bool expect(const std::string& wanted) {
    while (std::optional<std::string> line = engine_.read_line(REPLY_TIMEOUT)) {
      std::string trimmed = *line;
      trimmed.erase(trimmed.find_last_not_of(' ') + 1);
      if (trimmed == wanted) return true;
    }
    ADD_FAILURE() << (engine_.timed_out() ? "no \"" : "output ended before \"") << wanted << "\"";
    return false;
  }

  // Plays one match game; gives a one-line account of it.
  std::string play(const Match& m) {
    const std::optional<rules::Position> start =
        m.fen ? rules::Position::from_fen(m.fen) : std::optional<rules::Position>(rules::Position::start());
    if (!start) {
      ADD_FAILURE() << "bad FEN in the match table: " << m.fen;
      return "";
    }
    GameRecord game(*start);
    std::istringstream opening(m.moves);
    for (std::string move; opening >> move;) {
      if (!game.play(move)) {
        ADD_FAILURE() << "bad opening move in the match table: " << move;
        return "";
      }
    }
    const std::string base = m.fen ? std::string("position fen ") + m.fen : std::string("position startpos");

    engine_.send("ucinewgame");
    engine_.send("isready");
    if (!expect("readyok")) return "";

    int clock[2] = {m.clock_ms, m.clock_ms};  // [1] white, [0] black
    int moves_to_control[2] = {m.moves_per_control, m.moves_per_control};
    int flag_falls = 0, stopped_reports = 0, plies = 0;
    GameEnd end = GameEnd::None;
    while (plies < MOVE_CAP && (end = game.end()) == GameEnd::None) {
      const bool white = game.position().white_to_move;
      engine_.send(game.moves().empty() ? base : base + " moves " + game.move_text());
      std::string go = "go wtime " + std::to_string(clock[1]) + " btime " + std::to_string(clock[0]) + " winc " +
                       std::to_string(m.increment_ms) + " binc " + std::to_string(m.increment_ms);
      if (m.moves_per_control > 0) go += " movestogo " + std::to_string(moves_to_control[white]);
      const auto sent = std::chrono::steady_clock::now();
      engine_.send(go);

      std::string best;
      while (std::optional<std::string> line = engine_.read_line(REPLY_TIMEOUT)) {
        if (starts_with(*line, "bestmove ")) {
          best = first_word_after(*line, "bestmove");
          break;
        }
        // Managers read the principal variation too, and warn about a move that cannot be played.
        if (const std::string bad = illegal_pv_move(game.position(), *line); !bad.empty()) {
          ADD_FAILURE() << "principal variation with the illegal move " << bad << ": \"" << *line << "\" in "
                        << rules::fen(game.position());
        }
        if (reports_corruption(*line) || starts_with(*line, "WARNING")) {
          ADD_FAILURE() << "engine reports \"" << *line << "\" after: " << game.move_text();
        } else if (starts_with(*line, "ERROR")) {
          ++stopped_reports;
        }
      }
      if (best.empty()) {
        ADD_FAILURE() << (engine_.timed_out() ? "no bestmove in time" : "the engine ended without a bestmove")
                      << " in " << rules::fen(game.position()) << " after: " << game.move_text();
        return "";
      }

      const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
      clock[white] -= static_cast<int>(used.count());
      if (clock[white] < 0) {
        ++flag_falls;  // a manager would end the game here; the test keeps a small clock instead
        clock[white] = 100;
      }
      clock[white] += m.increment_ms;
      if (m.moves_per_control > 0 && --moves_to_control[white] == 0) {
        moves_to_control[white] = m.moves_per_control;
        clock[white] += m.clock_ms;
      }

      if (!game.play(best)) {
        ADD_FAILURE() << "illegal bestmove " << best << " in " << rules::fen(game.position())
                      << " after: " << game.move_text();
        return "";
      }
      ++plies;
    }
    std::ostringstream account;
    account << m.name << ": " << plies << " plies, " << (end == GameEnd::None ? "move cap" : game_end_name(end));
    if (flag_falls > 0) account << ", " << flag_falls << " moves past the clock";
    if (stopped_reports > 0) account << ", " << stopped_reports << " ERROR reports after cut-short searches";
    return account.str();
  }

 private:
  ChildProcess& engine_;
};

TEST(GameSoak, SelfPlayGamesOnAFastClockStayLegalAndEndCleanly) {
  const std::string dir = make_temp_dir("valmo-soak");
  ASSERT_FALSE(dir.empty());
  {
    ChildProcess engine({engine_path()}, dir);
    ASSERT_TRUE(engine.started());
    Referee referee(engine);

    engine.send("uci");
    ASSERT_TRUE(referee.expect("uciok"));
    engine.send("setoption name Hash value 16");
    engine.send("isready");
    ASSERT_TRUE(referee.expect("readyok"));

    for (const Match& m : MATCHES) {
      SCOPED_TRACE(m.name);
      const std::string account = referee.play(m);
      if (::testing::Test::HasFailure()) {
        std::cerr << "--- end of the session:\n" << engine.transcript_tail(60);
        break;
      }
      std::cerr << account << "\n";
    }

    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(20s), 1) << "\"quit\" ends the engine with status 1";
  }
  const std::filesystem::path trace = std::filesystem::path(dir) / "_TEST_DEEPENING.txt";
  EXPECT_TRUE(std::filesystem::exists(trace));
  if (std::filesystem::exists(trace)) {
    EXPECT_EQ(std::filesystem::file_size(trace), 0u);
  }
  remove_tree(dir);
}

}  // namespace
}  // namespace valmo::testing
