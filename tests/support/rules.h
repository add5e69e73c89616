// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// A second, deliberately plain implementation of the rules of chess, for checking the engine's
// moves against code that shares nothing with it: an 8x8 array of piece letters, moves as UCI
// coordinate texts, every move tried on a copy and kept only if it leaves its own king safe.
// Slow and simple on purpose; it includes nothing from the engine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valmo::testing::rules {

struct Position {
  // squares[file + 8 * rank], a1 = 0, h1 = 7, a8 = 56; FEN letters (white upper case), '.' empty.
  std::array<char, 64> squares{};
  bool white_to_move = true;
  // Castling rights in FEN order: white king side, white queen side, black king side, black
  // queen side.
  std::array<bool, 4> castling{};
  int en_passant = -1;  // the square a double step passed over, or -1
  int halfmove_clock = 0;
  int fullmove_number = 1;

  // Reads a FEN: placement, side, castling, en passant, and optionally the halfmove clock and
  // fullmove number (0 and 1 when absent). Gives nullopt for malformed text, for a board
  // without exactly one king of each colour, with a pawn on the first or last rank, or where
  // the side that just moved is left in check. An en passant square is kept only when a pawn
  // of the side that just moved stands in front of it (otherwise it is read as "-").
  static std::optional<Position> from_fen(const std::string& fen);
  static Position start();

  bool operator==(const Position&) const = default;
};

// Every legal move as a UCI text: "e2e4", promotions with a lower-case letter ("e7e8q"),
// castling as the king's two-square move ("e1g1"), en passant as the pawn's diagonal move.
std::vector<std::string> legal_moves(const Position& pos);
bool is_legal(const Position& pos, const std::string& uci);

// Plays a legal move and updates castling rights, the en passant square, the side to move and
// both counters. Gives false and leaves the position unchanged when the move is not legal.
bool play(Position& pos, const std::string& uci);

bool in_check(const Position& pos);  // the side to move is in check

enum class Outcome { Ongoing, Checkmate, Stalemate };
// Only what the board alone decides: no draw by repetition, fifty moves or material.
Outcome outcome(const Position& pos);

// The position as a 6-field FEN. The en passant field names the square passed over after any
// double step, whether or not a pawn can capture there.
std::string fen(const Position& pos);

// Identifies the position for repetition: placement, side, castling rights, and the en passant
// square only when a legal en passant capture exists (counters excluded).
std::string key(const Position& pos);

// Leaf positions after `depth` legal moves (1 at depth 0).
uint64_t perft(const Position& pos, int depth);

}  // namespace valmo::testing::rules
