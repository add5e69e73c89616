// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Input no well-behaved front end sends: broken FEN text, lines cut short or far too long,
// stray bytes, numbers beyond 32 bits, very long games and searches. Each case states what the
// engine does with it; none may crash it or make it read or write outside its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "engine_session.h"
#include "eval/evaluate.h"
#include "hash/hash.h"
#include "io/output.h"
#include "protocol_texts.h"
#include "rules.h"
#include "search/records.h"
#include "search/search.h"
#include "uci/command_loop.h"
#include "uci/go.h"

namespace valmo::testing {
namespace {

// The fields a position consists of (not the key or material, which the search sets).
bool same_position(const Bitboard& a, const Bitboard& b) {
  return a.all_piece == b.all_piece && a.all_white_piece == b.all_white_piece &&
         a.all_black_piece == b.all_black_piece && std::memcmp(a.white_piece, b.white_piece, sizeof a.white_piece) == 0 &&
         std::memcmp(a.black_piece, b.black_piece, sizeof a.black_piece) == 0 &&
         std::memcmp(a.white_name_from_coord, b.white_name_from_coord, 64) == 0 &&
         std::memcmp(a.black_name_from_coord, b.black_name_from_coord, 64) == 0 && a.colour_move == b.colour_move &&
         a.taking_passage_yes == b.taking_passage_yes && a.taking_passage_x == b.taking_passage_x &&
         a.taking_passage_y == b.taking_passage_y && a.castling_Q == b.castling_Q && a.castling_K == b.castling_K &&
         a.castling_q == b.castling_q && a.castling_k == b.castling_k;
}

Bitboard board_after(const std::string& input) {
  Bitboard b;
  run_session(input, &b);
  return b;
}

// The text after the last "bestmove ", without the newline.
std::string best_move(const std::string& output) {
  const size_t at = output.rfind("bestmove ");
  if (at == std::string::npos) return "";
  const size_t end = output.find('\n', at);
  return output.substr(at + 9, end - at - 9);
}

// ---- FEN text ----

// A FEN the engine cannot play from is refused as a whole: the board, the game history and the
// side to move stay as the previous "position" line left them, and its moves are not replayed.
TEST(HostileFen, UnusableFenIsRefusedAndTheWholeLineIgnored) {
  struct Case {
    const char* what;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"empty board", "position fen 8/8/8/8/8/8/8/8 w - - 0 1"},
      {"no black king", "position fen 8/8/8/8/8/8/8/K7 w - - 0 1"},
      {"two black kings", "position fen kk6/8/8/8/8/8/8/K7 w - - 0 1"},
      {"two white kings", "position fen k7/8/8/8/8/8/8/KK6 w - - 0 1"},
      {"piece beyond file h", "position fen k7p/8/8/8/8/8/8/K7 w - - 0 1"},
      {"piece beyond file h of rank 1", "position fen k7/8/8/8/8/8/8/K7p w - - 0 1"},
      {"digits beyond file h, then a piece", "position fen k7/8/8/8/8/8/8/K88888888888888888888p w - -"},
      {"stray bytes count as squares", "position fen k\xe9\xe9\xe9\xe9\xe9\xe9\xe9p/8/8/8/8/8/8/K7 w - -"},
      {"a ninth rank", "position fen k7/8/8/8/8/8/8/K7/p7 w - - 0 1"},
      {"far beyond the eighth rank", "position fen k7/8/8/8/8/8/8/K7///////////////////Q w - -"},
      {"white pawn on rank 8", "position fen kP6/8/8/8/8/8/8/K7 w - - 0 1"},
      {"white pawn on rank 1", "position fen k7/8/8/8/8/8/8/KP6 w - - 0 1"},
      {"black pawn on rank 1", "position fen k7/8/8/8/8/8/8/Kp6 w - - 0 1"},
      {"black pawn on rank 8", "position fen kp6/8/8/8/8/8/8/K7 b - - 0 1"},
      {"black in check, white to move", "position fen k6R/8/8/8/8/8/8/K7 w - - 0 1"},
      {"white in check, black to move", "position fen k7/8/8/8/8/8/8/K6r b - - 0 1"},
      {"seventeen white pieces", "position fen k7/8/8/8/8/NNNNNNNN/NNNNNNNN/K7 w - - 0 1"},
      {"nine black pawns", "position fen k7/pppppppp/p7/8/8/8/8/K7 w - - 0 1"},
      {"nothing after fen", "position fen"},
      {"a blank after fen", "position fen "},
      {"only blanks", "position fen          "},
      {"unusable FEN with moves", "position fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4"},
  };
  const std::string before = "position startpos moves e2e4\n";
  const Bitboard expected = board_after(before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitboard b;
    const SessionResult r = run_session(before + c.line + "\n", &b);
    EXPECT_EQ(r.output, FEN_ERROR);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(same_position(b, expected));
    EXPECT_EQ(search_state.key_history.game_key_last, 1);
  }
}

// A FEN that ends early keeps what was read; castling rights without king and rook at home and
// an en-passant square no double step can have made are dropped.
TEST(HostileFen, ShortOrInconsistentFieldsKeepWhatCanBeKept) {
  struct Case {
    const char* before;  // sets the side to move the short FEN may leave alone
    const char* fen;
    uint8_t colour_move;
    const char* castling;  // the rights kept, in the order K Q k q
    int en_passant;        // square passed over, -1 for none
  };
  const Case cases[] = {
      {"position startpos moves e2e4", "k7/8/8/8/8/8/8/K7", 0, "", -1},
      {"position startpos", "k7/8/8/8/8/8/8/K7", 1, "", -1},
      {"position startpos", "k7/8/8/8/8/8/8/K7 b", 0, "", -1},
      {"position startpos", "k7/8/8/8/8/8/8/K7 x", 1, "", -1},
      {"position startpos", "k7/8/8/8/8/8/8/K7 w KQkq", 1, "", -1},
      {"position startpos", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq", 1, "KQkq", -1},
      {"position startpos", "r3k3/8/8/8/8/8/8/4K2R w KQkq -", 1, "Kq", -1},
      {"position startpos", "r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", 1, "kq", -1},
      {"position startpos", "r3k2r/8/8/8/8/8/8/R3K2R w QQQ-xyz", 1, "Q", -1},
      {"position startpos", "4k3/8/8/8/4P3/8/8/4K3 b - e3", 0, "", 20},
      {"position startpos", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 1, "", 43},
      {"position startpos", "4k3/8/8/8/4P3/8/8/4K3 w - e3", 1, "", -1},
      {"position startpos", "4k3/8/8/8/8/8/8/4K3 b - e3", 0, "", -1},
      {"position startpos", "4k3/8/8/8/4P3/8/4N3/4K3 b - e3", 0, "", -1},
      {"position startpos", "4k3/8/8/8/4P3/8/8/4K3 b - e", 0, "", -1},
      {"position startpos", "4k3/8/8/8/4P3/8/8/4K3 b - z9", 0, "", -1},
      {"position startpos", "4k3/8/8/8/4P3/8/8/4K3 b - \xe5\xb3", 0, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Bitboard b;
    const SessionResult r = run_session(std::string(c.before) + "\nposition fen " + c.fen + "\n", &b);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(b.colour_move, c.colour_move);
    std::string rights;
    if (b.castling_K) rights += 'K';
    if (b.castling_Q) rights += 'Q';
    if (b.castling_k) rights += 'k';
    if (b.castling_q) rights += 'q';
    EXPECT_EQ(rights, c.castling);
    EXPECT_EQ(b.taking_passage_yes ? b.taking_passage_y * 8 + b.taking_passage_x : -1, c.en_passant);
  }
}

// Only the first 256 characters of the line are read as FEN text: a side letter at index 255
// counts, one at index 256 is never seen.
TEST(HostileFen, OnlyTheFirst256CharactersAreRead) {
  const std::string placement = "position fen k7/8/8/8/8/8/8/K7";
  for (const size_t index : {size_t(255), size_t(256), size_t(1000)}) {
    SCOPED_TRACE(index);
    const std::string line = placement + std::string(index - placement.size(), ' ') + "b";
    Bitboard b;
    const SessionResult r = run_session("position startpos\n" + line + "\n", &b);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(b.white_name_from_coord[0], KING);
    EXPECT_EQ(b.colour_move, index == 255 ? 0 : 1);
  }
}

// ---- move lists ----

TEST(HostileMoves, BadMoveTextsAreRejectedAndStillCounted) {
  struct Case {
    const char* line;
    int warnings;
    uint8_t colour_move;  // after the moves that were played
    uint16_t last;        // game_key_last
  };
  const Case cases[] = {
      {"position startpos moves e2e4 e7e", 0, 0, 1},
      {"position startpos moves e2e4 e7", 0, 0, 1},
      {"position startpos moves e2e4 e", 0, 0, 1},
      {"position startpos moves", 0, 1, 0},
      {"position startpos moves ", 0, 1, 0},
      {"position startpos moves e9e4", 1, 1, 1},
      {"position startpos moves i2i4", 1, 1, 1},
      {"position startpos moves e0e1", 1, 1, 1},
      {"position startpos moves E2E4", 1, 1, 1},
      {"position startpos moves e2e5", 1, 1, 1},
      {"position startpos moves e7e5", 1, 1, 1},
      {"position startpos moves e2e4q", 0, 0, 1},     // "q" on a move that is no promotion plays it
      {"position startpos moves h2h4n", 1, 1, 1},     // the offset points past the end of the list
      {"position startpos moves b1c3r", 1, 1, 1},     // the offset points at another move
      {"position startpos moves e2e4\xff", 1, 1, 1},  // a stray byte as promotion letter
      {"position startpos moves e2e4 e7e5 e1e2 e8e7", 0, 1, 4},
      {"position startpos moves e2e4 \xe5\xb3\xe5\xb3 e7e5", 1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Bitboard b;
    const SessionResult r = run_session(std::string(c.line) + "\n", &b);
    std::string expected;
    for (int i = 0; i < c.warnings; ++i) expected += MOVES_ERROR;
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(b.colour_move, c.colour_move);
    EXPECT_EQ(search_state.key_history.game_key_last, c.last);
  }
}

TEST(HostileMoves, MoveThatLeavesTheOwnKingAttackedIsNotPlayed) {
  Bitboard b;
  const SessionResult r = run_session("position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3\n", &b);
  EXPECT_EQ(r.output, MOVES_ERROR);
  EXPECT_EQ(b.white_name_from_coord[12], BISHOP);  // still on e2
  EXPECT_EQ(b.colour_move, 1);
  EXPECT_EQ(search_state.key_history.game_key_last, 1);
}

// 1200 knight moves from the start position: the counter wraps at 256, the keys stay inside the
// history, and the position is the start position again, ready to search.
TEST(HostileMoves, MoreThan1000ReplayedMovesWrapTheCounter) {
  for (const int rounds : {64, 300}) {
    SCOPED_TRACE(rounds);
    const Bitboard start = board_after("uci\nposition startpos\n");
    std::string line = "position startpos moves";
    for (int i = 0; i < rounds; ++i) line += " g1f3 g8f6 f3g1 f6g8";
    Bitboard b;
    const SessionResult r = run_session("uci\n" + line + "\ngo depth 2\n", &b);
    const uint16_t last = uint16_t((4 * rounds) % 256);
    EXPECT_EQ(search_state.key_history.game_key_last, last);
    EXPECT_TRUE(same_position(b, start));
    EXPECT_EQ(b.hash_key, start.hash_key);
    EXPECT_EQ(search_state.key_history.game_key[last], b.hash_key);
    EXPECT_EQ(search_state.key_history.game_key[999], 999u);  // entries beyond 255 are never written
    EXPECT_TRUE(rules::is_legal(rules::Position::start(), best_move(r.output))) << r.output;
  }
}

// ---- lines ----

TEST(HostileLines, LinesOfUpTo65533CharactersAreReadLongerOnesEndTheLoop) {
  struct Case {
    size_t length;
    bool read;
  };
  for (const Case c : {Case{65533, true}, Case{65534, false}, Case{65535, false}, Case{300000, false}}) {
    SCOPED_TRACE(c.length);
    const std::string line = "isready" + std::string(c.length - 7, ' ');
    const SessionResult r = run_session("isready\n" + line + "\nisready\n");
    EXPECT_EQ(r.output, c.read ? std::string(READYOK) + READYOK + READYOK : std::string(READYOK));
    EXPECT_EQ(r.status, 0);
  }
}

TEST(HostileLines, TheBinaryEndsWithStatusZeroAtAnOverlongLine) {
  const std::string line = "isready" + std::string(70000, 'x');
  const ProcessResult r = run_process(engine_path(), {}, "isready\n" + line + "\nisready\nquit\n", 60.0);
  EXPECT_EQ(r.output, READYOK);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.timed_out);
}

// A long line that is a real command still works up to the limit.
TEST(HostileLines, A65533CharacterGoLineSearches) {
  const std::string line = "go depth 1" + std::string(65533 - 10, ' ');
  const SessionResult r = run_session("uci\nposition startpos\n" + line + "\n");
  EXPECT_TRUE(rules::is_legal(rules::Position::start(), best_move(r.output))) << r.output;
  EXPECT_EQ(r.status, 0);
}

TEST(HostileLines, ALineEndsAtItsFirstNulByte) {
  using namespace std::string_literals;
  EXPECT_EQ(run_session("isready\0junk\n"s).output, READYOK);
  EXPECT_EQ(run_session("\0isready\n"s).output, UNKNOWN);
  Bitboard b;
  EXPECT_EQ(run_session("position startpos\0 moves e2e4\n"s, &b).output, "");
  EXPECT_EQ(b.colour_move, 1);
  EXPECT_EQ(search_state.key_history.game_key_last, 0);
}

TEST(HostileLines, CarriageReturnIsAnOrdinaryCharacter) {
  const SessionResult uci = run_session("uci\r\nisready\r\n");
  EXPECT_EQ(uci.output.find("id name "), 0u);
  EXPECT_NE(uci.output.find("uciok \n" + std::string(READYOK)), std::string::npos);

  Bitboard b;
  EXPECT_EQ(run_session("position startpos moves e2e4\r\n", &b).output, MOVES_ERROR);
  EXPECT_EQ(b.colour_move, 1);
  EXPECT_EQ(search_state.key_history.game_key_last, 1);

  EXPECT_EQ(run_session("quit\r\nisready\n").status, 1);
  EXPECT_EQ(run_session("stop\r\n").output, UNKNOWN);
}

// During a search only exact "stop" ends it: "stop\r" is dropped, and the search reads the
// "isready" after it and answers it before it ends with its input. With a plain "stop" the
// command loop gets the "isready", after the best move.
TEST(HostileLines, StopWithCarriageReturnDoesNotStopASearch) {
  const SessionResult with_cr = run_session("uci\nposition startpos\ngo infinite\nstop\r\nisready\n");
  EXPECT_TRUE(rules::is_legal(rules::Position::start(), best_move(with_cr.output)));
  ASSERT_NE(with_cr.output.find(READYOK), std::string::npos);
  EXPECT_LT(with_cr.output.find(READYOK), with_cr.output.find("bestmove "));
  const SessionResult plain = run_session("uci\nposition startpos\ngo infinite\nstop\nisready\n");
  ASSERT_NE(plain.output.find(READYOK), std::string::npos);
  EXPECT_GT(plain.output.find(READYOK), plain.output.find("bestmove "));
}

TEST(HostileLines, BytesThatAreNotAsciiAreUnknownCommandsOrZero) {
  EXPECT_EQ(run_session("\xff\xfe\x80\n\xe5\xb3 uci\n").output, std::string(UNKNOWN) + UNKNOWN);
  const std::string echo = run_session("uci\nsetoption name Hash value \xe9" "12\n").output;
  EXPECT_NE(echo.find("uciok \nhash_value = 0\n"), std::string::npos);
  EXPECT_EQ(echo.find("hash_value = 12"), std::string::npos);
}

// ---- go lines ----

TEST(HostileGo, KeywordsAtTheEndAndNumbersBeyond32Bits) {
  struct Case {
    const char* line;
    int32_t depth, movestogo;
    double wtime, btime, winc, binc, movetime;
  };
  const Case cases[] = {
      {"go depth", 0, -1, -1, -1, 0, 0, -1},
      {"go depth ", 0, -1, -1, -1, 0, 0, -1},
      {"go wtime", -1, -1, 0, -1, 0, 0, -1},
      {"go btime ", -1, -1, -1, 0, 0, 0, -1},
      {"go winc 5 binc", -1, -1, -1, -1, 0.005, 0, -1},
      {"go movetime", -1, -1, -1, -1, 0, 0, 0},
      {"go movestogo", -1, 0, -1, -1, 0, 0, -1},
      {"go depth 99999999999", INT32_MAX, -1, -1, -1, 0, 0, -1},
      {"go depth 4294967297", INT32_MAX, -1, -1, -1, 0, 0, -1},
      {"go depth -99999999999", INT32_MIN, -1, -1, -1, 0, 0, -1},
      {"go depth -2147483648", INT32_MIN, -1, -1, -1, 0, 0, -1},
      {"go depth -5", -5, -1, -1, -1, 0, 0, -1},
      {"go wtime 99999999999999999999 btime -99999999999", -1, -1, 2147483.647, -2147483.648, 0, 0, -1},
      {"go movetime 4294967296000", -1, -1, -1, -1, 0, 0, 2147483.647},
      {"go depth \xff" "7", 0, -1, -1, -1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const GoLimits g = parse_go_limits(c.line, std::strlen(c.line));
    EXPECT_EQ(g.depth, c.depth);
    EXPECT_EQ(g.movestogo, c.movestogo);
    EXPECT_DOUBLE_EQ(g.wtime, c.wtime);
    EXPECT_DOUBLE_EQ(g.btime, c.btime);
    EXPECT_DOUBLE_EQ(g.winc, c.winc);
    EXPECT_DOUBLE_EQ(g.binc, c.binc);
    EXPECT_DOUBLE_EQ(g.movetime, c.movetime);
  }
}

TEST(HostileGo, NegativeDepthUsesItsLowByte) {
  struct Case {
    int32_t depth;
    uint8_t depth_limit;
  };
  for (const Case c : {Case{-5, 251}, Case{-256, 0}, Case{-255, 1}, Case{INT32_MIN, 0}, Case{INT32_MAX, 50}}) {
    SCOPED_TRACE(c.depth);
    GoLimits g;
    g.depth = c.depth;
    g.infinite = true;  // decides only when the depth's low byte is 0xFF
    EXPECT_EQ(allot(g, 1, 0).depth_limit, c.depth_limit);
  }
}

TEST(HostileGo, SaturatedDepthIsAnIllegalLineAndDepthZeroPlaysTheFirstLegalRootMove) {
  for (const char* line : {"go depth 99999999999", "go depth 4294967297"}) {
    SCOPED_TRACE(line);
    const SessionResult r = run_session(std::string("uci\nposition startpos\n") + line + "\nisready\n");
    EXPECT_NE(r.output.find("Valmo: illegal go command. I am terminated.\n"), std::string::npos);
    EXPECT_EQ(r.output.find("readyok"), std::string::npos);
    EXPECT_EQ(r.status, 1);
  }
  struct Case {
    const char* position;
    const char* line;
    const char* best;
  };
  const Case cases[] = {
      {"position startpos", "go depth", "b1a3"},
      {"position startpos", "go depth -2147483648", "b1a3"},
      {"position fen 4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "go depth 0", "e4d5"},
      // The capture is first in root order but the pawn is pinned, and the first king step
      // (to d1) is attacked: the first legal move follows.
      {"position fen 4k3/4r3/8/3q4/4P3/8/8/4K3 w - - 0 1", "go depth 0", "e1f1"},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "(none)"},
      {"position fen 6Qk/5K2/8/8/8/8/8/8 b - - 0 1", "go depth 3", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    const SessionResult r = run_session(std::string("uci\n") + c.position + "\n" + c.line + "\n");
    EXPECT_EQ(best_move(r.output), c.best);
    EXPECT_EQ(r.status, 0);
  }
}

// A time limit given as a negative number is still a time limit: the search stops after depth
// 4 like any other that is over its budget. A budget that the arithmetic happens to bring to
// exactly -1.0 (a move time of -3000 ms, or a clock of -240000 ms at divisor 80) must not turn
// into "no time limit", which would search until depth 50.
TEST(HostileGo, NegativeTimesThatDivideToMinusOneStillEndTheSearch) {
  for (const char* line : {"go movetime -3000", "go wtime -240000", "go movetime -7000"}) {
    SCOPED_TRACE(line);
    const ProcessResult r =
        run_process(engine_path(), {}, std::string("uci\nposition startpos\n") + line + "\n", 20.0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(rules::is_legal(rules::Position::start(), best_move(r.output)));
  }
}

// ---- search records ----

class HostileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_engine();
    OutputCapture quiet;
    clear_board(board);
    dispatch_command(board, "uci", 3);
  }
  // Sets up the position as a search would find it at any ply: material counted, the path
  // holding distinct keys so that nothing looks like a repetition.
  void set(const char* fen) {
    OutputCapture quiet;
    const std::string line = std::string("position fen ") + fen;
    dispatch_command(board, line.data(), line.size());
    ASSERT_EQ(quiet.take(), "");
    compute_material(board);
    search_state.stop_search = 0;
    search_state.poll_count = 0;
    for (unsigned i = 0; i < MAX_PLY; ++i) search_state.key_history.path_key[i] = i;
  }
  int32_t search_at(uint8_t ply) {
    search_state.key_history.path_key[ply] = board.hash_key;
    const Node node{255, ply, 0, true, false, false};
    return board.colour_move ? search_white(search_state, board, -INFINITE_SCORE, INFINITE_SCORE, node)
                             : search_black(search_state, board, -INFINITE_SCORE, INFINITE_SCORE, node);
  }
  void TearDown() override { reset_engine(); }
  Bitboard board;
};

// The per-ply records hold 101 entries: ply 100 is a horizon, where quiescence stands pat, so a
// long series of checks never writes past them.
TEST_F(HostileSearch, Ply100IsAHorizonAndAStandPat) {
  set("4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1");
  const Bitboard before = board;
  const int32_t stand_pat = static_score(board);
  EXPECT_GT(quiescence_white(search_state, board, -INFINITE_SCORE, INFINITE_SCORE, 1, true), stand_pat);
  EXPECT_EQ(quiescence_white(search_state, board, -INFINITE_SCORE, INFINITE_SCORE, 100, true), stand_pat);
  EXPECT_EQ(search_at(100), stand_pat);
  // One ply before it the node still searches: the queen falls.
  EXPECT_GT(search_at(99), stand_pat);
  EXPECT_TRUE(same_position(board, before));
}

TEST_F(HostileSearch, ChecksNearPly100StayInsideTheRecords) {
  // Queens that check each other; the depth is far beyond the last ply, so every check extends.
  set("3qk3/8/8/8/8/8/8/3QK3 w - - 0 1");
  const Bitboard before = board;
  for (const uint8_t ply : {uint8_t(95), uint8_t(98), uint8_t(99)}) {
    SCOPED_TRACE(int(ply));
    search_at(ply);
    EXPECT_TRUE(same_position(board, before));
    EXPECT_LE(search_state.pv_lines.best_line.length, MAX_PLY);
  }
}

// ---- move lists ----

// The most moves a usable position has stay below the list's 256 slots: the engine's legal
// moves there are the rules checker's.
TEST(HostileMoveList, CrowdedPositionsFitTheList) {
  struct Case {
    const char* fen;
    unsigned generated;
  };
  const Case cases[] = {
      {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 218},  // the most legal moves known
      {"2QQ1K1k/Q4QrB/2Q4Q/4Q3/1Q4Q1/3Q4/Q4Q2/2Q4Q w - - 0 1", 242},  // fourteen queens
      {"q3n2k/PPPPP3/8/8/8/8/8/4K3 w - - 0 1", 25},                   // promotions, blocked and capturing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Bitboard b;
    const SessionResult r = run_session(std::string("uci\nposition fen ") + c.fen + "\ngo depth 1\n", &b);
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos);
    MoveList list;
    generate_all(list, b);
    EXPECT_EQ(list.move_count, c.generated);
    std::vector<std::string> legal;
    for (unsigned i = 0; i < list.move_count; ++i) {
      Bitboard after = b;
      MoveUndo undo;
      if (b.colour_move) {
        make_move<WHITE>(after, list.moves[i], undo);
        if (white_king_attacked(after)) continue;
      } else {
        make_move<BLACK>(after, list.moves[i], undo);
        if (black_king_attacked(after)) continue;
      }
      TextLine text;
      append_move(text, list.moves[i]);
      legal.emplace_back(text.data(), text.size());
    }
    const auto position = rules::Position::from_fen(c.fen);
    ASSERT_TRUE(position.has_value());
    std::vector<std::string> expected = rules::legal_moves(*position);
    std::sort(legal.begin(), legal.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(legal, expected);
    EXPECT_TRUE(rules::is_legal(*position, best_move(r.output))) << best_move(r.output);
  }
}

}  // namespace
}  // namespace valmo::testing
