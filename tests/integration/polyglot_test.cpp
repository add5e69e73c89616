// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// xboard users play UCI engines through polyglot. These tests put Debian's polyglot, with the
// polyglot.ini the package ships, in front of the real engine and speak xboard protocol to it
// as xboard does: new game, clock, moves, move-now, analysis, quit. Every move that comes back
// is checked against the independent rules checker, and the session must end the way it ends
// for a user: polyglot exits normally and reports the engine's own exit, not a signal.
//
// Run as: valmo_polyglot_tests --polyglot PROGRAM --ini POLYGLOT_INI [gtest flags]
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "engine_session.h"
#include "game_record.h"
#include "rules.h"

namespace valmo::testing {
namespace {

using namespace std::chrono_literals;

std::string polyglot_program = "polyglot";
std::string polyglot_ini;

// Generous bounds that only catch a hang; nothing here measures speed.
constexpr auto REPLY_TIMEOUT = 60s;
constexpr auto EXIT_TIMEOUT = 20s;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool is_result(const std::string& line) {
  return starts_with(line, "1-0") || starts_with(line, "0-1") || starts_with(line, "1/2-1/2");
}

// Lines by which polyglot tells the user that something went wrong with the engine, among
// them a resignation it makes on the engine's behalf after an illegal move.
bool is_complaint(const std::string& line) {
  return starts_with(line, "tellusererror") || starts_with(line, "Error") || starts_with(line, "Illegal") ||
         line.find("illegal") != std::string::npos || starts_with(line, "resign");
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The test's own moves: a fixed pseudo-random choice among the legal moves, so that every run
// plays the same moves against whatever the engine answers.
class MovePicker {
 public:
  explicit MovePicker(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  std::string pick(const rules::Position& pos) {
    const std::vector<std::string> moves = rules::legal_moves(pos);
    state_ = state_ * 1664525u + 1013904223u;
    return moves[(state_ >> 8) % moves.size()];
  }

 private:
  uint32_t state_;
};

// One polyglot process with the engine behind it, in a fresh working directory.
class PolyglotSession {
 public:
  PolyglotSession()
      : dir_(make_temp_dir("valmo-polyglot")),
        process_({polyglot_program, polyglot_ini, "-ec", engine_path(), "-ed", dir_, "-log", "true", "-lf",
                  dir_ + "/polyglot.log"},
                 dir_) {}
  ~PolyglotSession() {
    if (::testing::Test::HasFailure()) {
      std::cerr << "--- xboard side of the session:\n" << process_.transcript_tail(60);
      const std::string log = read_file(dir_ + "/polyglot.log");
      std::cerr << "--- end of polyglot's log:\n" << log.substr(log.size() > 6000 ? log.size() - 6000 : 0) << "\n";
    }
    remove_tree(dir_);
  }

  bool started() const { return !dir_.empty() && process_.started(); }
  const std::string& dir() const { return dir_; }
  void send(const std::string& line) { process_.send(line); }

  // The next line, failing the test on a complaint or when nothing comes in time.
  std::optional<std::string> next_line(std::chrono::milliseconds timeout = REPLY_TIMEOUT) {
    std::optional<std::string> line = process_.read_line(timeout);
    if (!line) {
      ADD_FAILURE() << (process_.timed_out() ? "no reply from polyglot in time" : "polyglot's output ended");
      return std::nullopt;
    }
    if (is_complaint(*line)) {
      ADD_FAILURE() << "polyglot reports: " << *line;
      return std::nullopt;
    }
    return line;
  }

  // Answers the xboard handshake; gives the feature lines.
  std::string handshake() {
    send("xboard");
    send("protover 2");
    std::string features;
    while (std::optional<std::string> line = next_line()) {
      if (starts_with(*line, "feature")) features += *line + "\n";
      if (*line == "feature done=1") return features;
    }
    return features;
  }

  // Waits until polyglot has dealt with everything sent so far. Gives the result line that
  // came meanwhile (polyglot declares mates and draws itself), or an empty text. A move is a
  // fault unless one was asked for ("?" answered before the next line takes effect).
  std::string sync(int number, std::chrono::milliseconds timeout = REPLY_TIMEOUT, int moves_asked = 0) {
    send("ping " + std::to_string(number));
    std::string result;
    while (std::optional<std::string> line = next_line(timeout)) {
      if (*line == "pong " + std::to_string(number)) return result;
      if (is_result(*line)) result = *line;
      if (starts_with(*line, "move ") && moves_asked-- <= 0) {
        ADD_FAILURE() << "a move nobody asked for: " << *line;
        return result;
      }
    }
    return result;
  }

  // The engine's next move; thinking output before it is read and dropped. When polyglot
  // declares the game over instead (it claims draws after the opponent's move too), gives
  // nullopt and leaves the result line in `result`.
  std::optional<std::string> engine_move(std::string& result) {
    while (std::optional<std::string> line = next_line()) {
      if (starts_with(*line, "move ")) return line->substr(5);
      if (is_result(*line)) {
        result = *line;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Sends "quit" and gives polyglot's exit status.
  int quit() {
    send("quit");
    return process_.wait_exit(EXIT_TIMEOUT);
  }

  std::string log() const { return read_file(dir_ + "/polyglot.log"); }

 private:
  std::string dir_;
  ChildProcess process_;
};

struct GameCase {
  const char* name;
  const char* fen;           // nullptr: the start position
  const char* level;         // the xboard time control command
  int clock_centiseconds;    // both clocks at the start, as xboard sends them
  bool engine_starts;        // "go" right away; otherwise the test plays the first move
  int engine_moves;          // the game is left after this many engine moves
  int move_now_at;           // the engine move that "?" cuts short (on a long clock), or -1
  bool analyse_after;        // an "analyze" ... "exit" round after the game
  uint32_t seed;             // for the test's own moves
};

const GameCase GAMES[] = {
    // The test plays white from the start position; sudden death, as in a blitz game.
    {"StartPosition", nullptr, "level 0 0:05 0", 500, false, 20, -1, false, 1},
    // A position with castling on both sides to come; the engine starts as white, forty
    // moves in ten seconds (so polyglot passes movestogo), and one move is cut short by "?".
    {"ItalianFromFen", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5", "level 40 0:10 0",
     1000, true, 15, 3, true, 2},
    // Black to move and about to promote: setboard with black on move, a promotion in the
    // engine's move text, and most likely a mate of the test's king.
    {"PromotionFromFen", "8/8/1k6/8/8/6K1/1p4P1/8 b - - 0 1", "level 0 0:05 0", 500, true, 25, -1, false, 3},
};

void PrintTo(const GameCase& c, std::ostream* out) { *out << c.name; }

class PolyglotGame : public ::testing::TestWithParam<GameCase> {};

TEST_P(PolyglotGame, EveryEngineMoveIsLegalAndTheSessionEndsCleanly) {
  const GameCase& c = GetParam();
  PolyglotSession session;
  ASSERT_TRUE(session.started()) << "could not start " << polyglot_program;

  const std::string features = session.handshake();
  ASSERT_NE(features.find("feature done=1"), std::string::npos);
  // The name comes from the shipped ini, so this shows polyglot read it.
  EXPECT_NE(features.find("myname=\"Valmo\""), std::string::npos) << features;
  EXPECT_NE(features.find("setboard=1"), std::string::npos);
  EXPECT_NE(features.find("usermove=1"), std::string::npos);

  const std::optional<rules::Position> start =
      c.fen ? rules::Position::from_fen(c.fen) : std::optional<rules::Position>(rules::Position::start());
  ASSERT_TRUE(start) << c.fen;
  GameRecord game(*start);
  MovePicker picker(c.seed);
  const bool engine_white = c.engine_starts == start->white_to_move;

  session.send("new");
  session.send("post");
  session.send(c.level);
  // After "new" the engine plays black, as in xboard; "force" and "go" make it play the side
  // to move of a set-up position.
  const bool forced = c.fen != nullptr || c.engine_starts;
  if (forced) session.send("force");
  if (c.fen) session.send(std::string("setboard ") + c.fen);
  int ping = 1;
  EXPECT_EQ(session.sync(ping++), "");

  int engine_clock = c.clock_centiseconds;
  const int other_clock = c.clock_centiseconds;
  auto send_clocks = [&](bool long_think) {
    // xboard gives the engine's clock as "time" and the opponent's as "otim", in centiseconds.
    session.send("time " + std::to_string(long_think ? 60000 : engine_clock));
    session.send("otim " + std::to_string(long_think ? 60000 : other_clock));
  };

  // Whoever is not the engine moves first: the test's move, sent as xboard sends a user's move.
  if (!c.engine_starts) {
    const std::string mine = picker.pick(game.position());
    ASSERT_TRUE(game.play(mine));
    send_clocks(false);
    session.send("usermove " + mine);
    if (forced) session.send("go");
  } else {
    send_clocks(c.move_now_at == 0);
    session.send("go");
  }

  int played = 0;
  GameEnd end = GameEnd::None;
  std::string declared;
  while (played < c.engine_moves) {
    const auto started = std::chrono::steady_clock::now();
    if (played == c.move_now_at) {
      std::this_thread::sleep_for(300ms);
      session.send("?");
    }
    const std::optional<std::string> move = session.engine_move(declared);
    if (!move) break;
    const int used = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count() / 10);
    engine_clock = std::max(50, engine_clock - used);
    ++played;

    ASSERT_TRUE(game.play(*move)) << "illegal engine move " << *move << " in " << rules::fen(game.position())
                                  << " after: " << game.move_text();
    declared = session.sync(ping++);
    if (::testing::Test::HasFailure()) break;
    end = game.end();
    // polyglot declares mates and stalemates itself; it must see the same game as the checker.
    if (end == GameEnd::Checkmate || end == GameEnd::Stalemate) {
      EXPECT_FALSE(declared.empty()) << "polyglot did not end the game after " << game_end_name(end);
    }
    if (end != GameEnd::None || !declared.empty()) break;

    const std::string mine = picker.pick(game.position());
    ASSERT_TRUE(game.play(mine));
    end = game.end();
    if (end != GameEnd::None) break;
    send_clocks(played == c.move_now_at);
    session.send("usermove " + mine);
  }
  EXPECT_GT(played, 0);
  std::cerr << c.name << ": engine played " << played << " moves as " << (engine_white ? "white" : "black")
            << ", end: " << (declared.empty() ? game_end_name(end) : declared) << "\n";

  session.send("force");
  if (c.analyse_after) {
    session.send("analyze");
    std::this_thread::sleep_for(500ms);
    session.send("exit");
  }
  session.sync(ping++);

  EXPECT_EQ(session.quit(), 0) << "polyglot did not end normally";
  // The engine answers "quit" with exit status 1, which polyglot logs and takes in its stride.
  const std::string log = session.log();
  const bool engine_exited = log.find("Child exited with status 1.") != std::string::npos ||
                             log.find("Child exited with status 0.") != std::string::npos;
  EXPECT_TRUE(engine_exited) << "polyglot did not see the engine end normally";
  EXPECT_EQ(log.find("signal"), std::string::npos) << "the engine was ended by a signal";
  // Every move polyglot passed on in "position ... moves" was one the engine accepted.
  EXPECT_EQ(log.find("moves error"), std::string::npos);
  // The engine's working directory is polyglot's EngineDir; its trace file appears there, empty.
  const std::filesystem::path trace = std::filesystem::path(session.dir()) / "_TEST_DEEPENING.txt";
  EXPECT_TRUE(std::filesystem::exists(trace));
  if (std::filesystem::exists(trace)) {
    EXPECT_EQ(std::filesystem::file_size(trace), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Polyglot, PolyglotGame, ::testing::ValuesIn(GAMES),
                         [](const ::testing::TestParamInfo<GameCase>& info) { return std::string(info.param.name); });

// xboard's "move now" then "new" while the engine thinks: polyglot sends "stop", then asks the
// engine "isready" and waits for "readyok" before the new game.
// A new game in which the engine, black, has been thinking for `thinking` about its reply to
// e2e4 on a clock of `clock` centiseconds.
void start_engine_thinking(PolyglotSession& session, int clock, std::chrono::milliseconds thinking) {
  ASSERT_TRUE(session.started()) << "could not start " << polyglot_program;
  ASSERT_NE(session.handshake().find("feature done=1"), std::string::npos);
  session.send("new");
  EXPECT_EQ(session.sync(1), "");
  session.send("time " + std::to_string(clock));
  session.send("otim " + std::to_string(clock));
  session.send("usermove e2e4");
  std::this_thread::sleep_for(thinking);
}

TEST(PolyglotNewGame, MoveNowThenNewGameWhileTheEngineThinksStartsANewGame) {
  PolyglotSession session;
  start_engine_thinking(session, 3000, 100ms);
  if (::testing::Test::HasFailure()) return;
  session.send("?");
  session.send("new");
  // The answer to "?" may reach polyglot before it reads "new", and is then passed on.
  session.sync(2, 30s, 1);
  if (::testing::Test::HasFailure()) return;

  session.send("time 3000");
  session.send("otim 3000");
  session.send("usermove d2d4");
  std::string result;
  const std::optional<std::string> move = session.engine_move(result);
  ASSERT_TRUE(move) << result;
  rules::Position pos = rules::Position::start();
  ASSERT_TRUE(rules::play(pos, "d2d4"));
  EXPECT_TRUE(rules::is_legal(pos, *move)) << *move;
  EXPECT_EQ(session.quit(), 0);
}

// xboard's "new" while the engine thinks, with no "move now" first: polyglot asks "isready"
// while the search runs, and the engine answers at once. The new game is then played to its
// end on a blitz clock, every engine move checked.
TEST(PolyglotNewGame, NewGameWhileTheEngineThinksIsPlayedToItsEnd) {
  PolyglotSession session;
  start_engine_thinking(session, 60000, 300ms);
  if (::testing::Test::HasFailure()) return;
  session.send("new");
  // The abandoned search's move is not passed on; a hang here is what the mend is about.
  EXPECT_EQ(session.sync(2, 30s), "");
  if (::testing::Test::HasFailure()) return;

  session.send("level 0 0:03 0");
  GameRecord game(rules::Position::start());
  MovePicker picker(7);
  int ping = 3, played = 0, engine_clock = 300;
  std::string declared;
  GameEnd end = GameEnd::None;
  while (end == GameEnd::None && declared.empty() && played < 200) {
    const std::string mine = picker.pick(game.position());
    ASSERT_TRUE(game.play(mine));
    end = game.end();
    if (end != GameEnd::None) break;
    session.send("time " + std::to_string(engine_clock));
    session.send("otim 300");
    session.send("usermove " + mine);
    const auto started = std::chrono::steady_clock::now();
    const std::optional<std::string> move = session.engine_move(declared);
    if (!move) break;
    const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    engine_clock = std::max(50, engine_clock - int(used.count() / 10));
    ++played;
    ASSERT_TRUE(game.play(*move)) << "illegal engine move " << *move << " after: " << game.move_text();
    declared = session.sync(ping++);
    if (::testing::Test::HasFailure()) return;
    end = game.end();
  }
  std::cerr << "new game: engine played " << played << " moves, end: "
            << (declared.empty() ? game_end_name(end) : declared) << "\n";
  EXPECT_TRUE(end != GameEnd::None || !declared.empty()) << "the game did not reach its end: " << game.move_text();
  EXPECT_EQ(session.quit(), 0);
  EXPECT_EQ(session.log().find("moves error"), std::string::npos);
}

}  // namespace
}  // namespace valmo::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--polyglot") valmo::testing::polyglot_program = argv[++i];
    else if (flag == "--ini") valmo::testing::polyglot_ini = argv[++i];
  }
  if (valmo::testing::polyglot_ini.empty()) {
    std::cerr << "usage: " << argv[0] << " --polyglot PROGRAM --ini POLYGLOT_INI\n";
    return 2;
  }
  return RUN_ALL_TESTS();
}
