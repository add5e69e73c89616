// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Position keys: one random number per piece on its square, fixed numbers for the side to
// move and the castling rights, and an en-passant term built from the file and rank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/bitboard.h"
#include "board/side_traits.h"
#include "board/types.h"

namespace valmo {

// Indexed colour x 448 + piece type x 64 + square; type 0 entries stay 0.
extern uint64_t zobrist_piece_keys[2 * 7 * 64];

constexpr uint64_t ZOBRIST_WHITE_TO_MOVE = 0x7C0228DD624EC390ULL;
constexpr uint64_t ZOBRIST_CASTLING_K = 0xB3598055CE64A656ULL;
constexpr uint64_t ZOBRIST_CASTLING_Q = 0x12A8F886AF9418C2ULL;
constexpr uint64_t ZOBRIST_CASTLING_k = 0x1877B67E57A764D5ULL;
constexpr uint64_t ZOBRIST_CASTLING_q = 0xD4490AD346F14431ULL;
constexpr uint64_t ZOBRIST_PASSAGE_BASE = 0xA3853B80F17F58EEULL;
constexpr uint64_t ZOBRIST_PASSAGE_FILE = 0x5B23E522E4B1B4EFULL;
constexpr uint64_t ZOBRIST_PASSAGE_RANK = 0x934E1DE72D36D310ULL;

inline uint64_t piece_key(unsigned colour, unsigned type, unsigned square) {
  return zobrist_piece_keys[colour * 448 + type * 64 + square];
}

// The small file and rank numbers go into the low bits as they are; there is no table.
constexpr uint64_t passage_key(uint8_t x, uint8_t y) {
  return ZOBRIST_PASSAGE_BASE ^ (uint64_t(x) ^ ZOBRIST_PASSAGE_FILE) ^ (uint64_t(y) ^ ZOBRIST_PASSAGE_RANK);
}

// Draws a new table from the key numbers (board/key_numbers.h): five per key, 3840 per fill.
void init_zobrist_keys();

// Zeroes the table, as at program start.
void reset_zobrist_keys();

void compute_hash_key(Bitboard& board);

static_assert(offsetof(Bitboard, castling_k) == offsetof(Bitboard, castling_Q) + 3 &&
                  offsetof(MoveUndo, castling_k) == offsetof(MoveUndo, castling_Q) + 3,
              "the four castling rights follow one another");

// The piece terms of a move of side S: the keys of what it lifts, puts and removes.
template <Side S>
inline uint64_t move_piece_keys(Move m) {
  using T = SideTraits<S>;
  constexpr unsigned c = S, o = opposite(S);
  const unsigned p = move_piece(m), f = move_from(m), t = move_to(m), x = move_captured(m), k = move_kind(m);
  // The two common kinds first, the others through the switch.
  if (k == MOVE_QUIET) return piece_key(c, p, f) ^ piece_key(c, p, t);
  if (k == MOVE_CAPTURE) return piece_key(c, p, f) ^ piece_key(c, p, t) ^ piece_key(o, x, t);
  switch (k) {
    case MOVE_CASTLING_LONG:
      return piece_key(c, p, f) ^ piece_key(c, p, t) ^ piece_key(c, ROOK, T::rook_long) ^
             piece_key(c, ROOK, T::rook_long_to);
    case MOVE_CASTLING_SHORT:
      return piece_key(c, p, f) ^ piece_key(c, p, t) ^ piece_key(c, ROOK, T::rook_short) ^
             piece_key(c, ROOK, T::rook_short_to);
    case MOVE_TAKING_PASSAGE:
      return piece_key(c, p, f) ^ piece_key(c, p, t) ^ piece_key(o, x, t - T::push);
    case MOVE_PROMOTION_N: case MOVE_PROMOTION_B: case MOVE_PROMOTION_R: case MOVE_PROMOTION_Q:
      return piece_key(c, p, f) ^ piece_key(c, k - 10, t);
    case MOVE_CAPTURE_PROMOTION_N: case MOVE_CAPTURE_PROMOTION_B:
    case MOVE_CAPTURE_PROMOTION_R: case MOVE_CAPTURE_PROMOTION_Q:
      return piece_key(c, p, f) ^ piece_key(c, k - 20, t) ^ piece_key(o, x, t);
    default:
      return 0;
  }
}

// The key change of a move of side S, given the move, make's undo record and the board after make.
template <Side S>
inline uint64_t move_key_change(Move m, const MoveUndo& undo, const Bitboard& b) {
  uint64_t change = ZOBRIST_WHITE_TO_MOVE ^ move_piece_keys<S>(m);
  // Most moves change no castling right: the four rights are compared at once first.
  uint32_t rights_before, rights_after;
  std::memcpy(&rights_before, &undo.castling_Q, sizeof rights_before);
  std::memcpy(&rights_after, &b.castling_Q, sizeof rights_after);
  if (rights_before != rights_after) {
    if (b.castling_K != undo.castling_K) change ^= ZOBRIST_CASTLING_K;
    if (b.castling_Q != undo.castling_Q) change ^= ZOBRIST_CASTLING_Q;
    if (b.castling_k != undo.castling_k) change ^= ZOBRIST_CASTLING_k;
    if (b.castling_q != undo.castling_q) change ^= ZOBRIST_CASTLING_q;
  }
  if (undo.taking_passage_yes) change ^= passage_key(undo.taking_passage_x, undo.taking_passage_y);
  if (b.taking_passage_yes) change ^= passage_key(b.taking_passage_x, b.taking_passage_y);
  return change;
}

// The key after a move of side S, from the key and the board before it: the same value as
// the key XORed with move_key_change after make, with the castling rights and the en-passant
// square the move will leave worked out from the move itself (the rules of make).
template <Side S>
inline uint64_t key_after_move(uint64_t key, Move m, const Bitboard& b) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  constexpr uint64_t own_long = S == WHITE ? ZOBRIST_CASTLING_Q : ZOBRIST_CASTLING_q;
  constexpr uint64_t own_short = S == WHITE ? ZOBRIST_CASTLING_K : ZOBRIST_CASTLING_k;
  constexpr uint64_t their_long = S == WHITE ? ZOBRIST_CASTLING_q : ZOBRIST_CASTLING_Q;
  constexpr uint64_t their_short = S == WHITE ? ZOBRIST_CASTLING_k : ZOBRIST_CASTLING_K;
  const unsigned p = move_piece(m), f = move_from(m), t = move_to(m), x = move_captured(m), k = move_kind(m);
  key ^= ZOBRIST_WHITE_TO_MOVE ^ move_piece_keys<S>(m);
  // A right changes when make clears one that is set; without rights nothing changes.
  uint32_t rights;
  std::memcpy(&rights, &b.castling_Q, sizeof rights);
  if (rights) {
    if (p == KING) {
      if (castling_long<S>(b)) key ^= own_long;
      if (castling_short<S>(b)) key ^= own_short;
    } else if (p == ROOK) {
      if (f == T::rook_long) {
        if (castling_long<S>(b)) key ^= own_long;
      } else if (f == T::rook_short) {
        if (castling_short<S>(b)) key ^= own_short;
      }
    }
    if (x == ROOK) {
      if (t == T::enemy_rook_long) {
        if (castling_long<O>(b)) key ^= their_long;
      } else if (t == T::enemy_rook_short) {
        if (castling_short<O>(b)) key ^= their_short;
      }
    }
  }
  if (b.taking_passage_yes) key ^= passage_key(b.taking_passage_x, b.taking_passage_y);
  if (p == PAWN && k == MOVE_QUIET && int(t) - int(f) == 2 * T::push)
    key ^= passage_key(uint8_t(f & 7), uint8_t((f + T::push) >> 3));
  return key;
}

// XORs the change of a move into hash_key; side 1 white, 0 black.
inline void update_hash_key(uint8_t side, Move m, const MoveUndo& undo, Bitboard& b) {
  b.hash_key ^= side ? move_key_change<WHITE>(m, undo, b) : move_key_change<BLACK>(m, undo, b);
}

}  // namespace valmo
