// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Basic vocabulary of the engine: sides, piece codes, the move word and score constants.
#pragma once

#include <cstdint>

namespace valmo {

// The board's own coding of colour_move: 1 = white, 0 = black.
enum Side : uint8_t { BLACK = 0, WHITE = 1 };

constexpr Side opposite(Side s) { return s == WHITE ? BLACK : WHITE; }

enum PieceType : uint8_t { NO_PIECE = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

// Material value by piece type; kings count 0, knights and bishops are equal.
constexpr uint16_t piece_value[7] = {0, 100, 400, 400, 600, 1200, 0};

// The move word, bit 0 the least significant:
//   bits  0-5   captured  type of the captured piece (1 for en passant, 0 for none)
//   bits  6-11  kind      move kind code (MOVE_QUIET ... MOVE_CAPTURE_PROMOTION_Q)
//   bits 12-17  from      origin square
//   bits 18-23  to        destination square
//   bits 24-31  piece     type of the moving piece (1 for promotions, 6 for castling)
using Move = uint32_t;

enum MoveKind : uint8_t {
  MOVE_QUIET = 1,
  MOVE_CAPTURE = 2,
  MOVE_CASTLING_LONG = 3,
  MOVE_CASTLING_SHORT = 4,
  MOVE_TAKING_PASSAGE = 5,
  MOVE_PROMOTION_N = 12,
  MOVE_PROMOTION_B = 13,
  MOVE_PROMOTION_R = 14,
  MOVE_PROMOTION_Q = 15,
  MOVE_CAPTURE_PROMOTION_N = 22,
  MOVE_CAPTURE_PROMOTION_B = 23,
  MOVE_CAPTURE_PROMOTION_R = 24,
  MOVE_CAPTURE_PROMOTION_Q = 25,
};

constexpr Move make_move_word(unsigned captured, unsigned kind, unsigned from, unsigned to, unsigned piece) {
  return Move(captured | (kind << 6) | (from << 12) | (to << 18) | (piece << 24));
}
constexpr unsigned move_captured(Move m) { return m & 0x3F; }
constexpr unsigned move_kind(Move m) { return (m >> 6) & 0x3F; }
constexpr unsigned move_from(Move m) { return (m >> 12) & 0x3F; }
constexpr unsigned move_to(Move m) { return (m >> 18) & 0x3F; }
constexpr unsigned move_piece(Move m) { return (m >> 24) & 7; }

// Type of the piece a promotion creates: kind - 10 without capture, kind - 20 with one.
constexpr unsigned promoted_type(unsigned kind) { return kind >= 20 ? kind - 20 : kind - 10; }
constexpr bool is_promotion(unsigned kind) { return kind >= MOVE_PROMOTION_N; }

// Scores are white's point of view and are never negated inside the engine.
constexpr int32_t NO_SCORE = -1000000000;
constexpr int32_t MATE_SCORE = 1000000;
constexpr int32_t INFINITE_SCORE = 9999999;
constexpr int32_t MATE_FOUND = 900000;  // beyond this, in either side's view, a score is a mate found

// Squares named where the rules need them.
enum Square : uint8_t {
  A1 = 0, B1, C1, D1, E1, F1, G1, H1,
  A8 = 56, B8, C8, D8, E8, F8, G8, H8,
};

}  // namespace valmo
