// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Make and unmake: play a generated move on the board in place and take it back exactly.
// Neither touches hash_key; whoever makes a move keeps the key in step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/attack_tables.h"
#include "board/bitboard.h"
#include "board/invariants.h"
#include "board/side_traits.h"
#include "board/types.h"

namespace valmo {

static_assert(offsetof(Bitboard, taking_passage_yes) == offsetof(Bitboard, colour_move) + 1 &&
                  offsetof(Bitboard, castling_k) == offsetof(Bitboard, colour_move) + 7 &&
                  offsetof(MoveUndo, taking_passage_yes) == 1 && offsetof(MoveUndo, castling_k) == 7,
              "make and unmake copy the side to move, the en-passant fields and castling rights as one block");

namespace detail {

template <Side S> inline void lift(Bitboard& b, int x) {
  uint8_t* names = side_names<S>(b);
  side_set<S>(b) ^= square_bit[x];
  side_pieces<S>(b)[names[x]] ^= square_bit[x];
  names[x] = 0;
}

template <Side S> inline void put(Bitboard& b, int x, unsigned type) {
  side_names<S>(b)[x] = uint8_t(type);
  side_set<S>(b) ^= square_bit[x];
  side_pieces<S>(b)[type] ^= square_bit[x];
}

// Removes the piece of side S on x, with its material.
template <Side S> inline void remove(Bitboard& b, int x) {
  uint8_t* names = side_names<S>(b);
  const unsigned type = names[x];
  side_set<S>(b) ^= square_bit[x];
  side_pieces<S>(b)[type] ^= square_bit[x];
  side_material<S>(b) = uint16_t(side_material<S>(b) - piece_value[type]);
  names[x] = 0;
}

// Puts a piece of side S back with its material.
template <Side S> inline void restore(Bitboard& b, int x, unsigned type) {
  put<S>(b, x, type);
  side_material<S>(b) = uint16_t(side_material<S>(b) + piece_value[type]);
}

// Lifts the piece of side S from f and puts it, with the same type, on t: both bits go into
// the colour set and the piece set at once.
template <Side S> [[gnu::always_inline]] inline void shift(Bitboard& b, int f, int t) {
  uint8_t* names = side_names<S>(b);
  const unsigned type = names[f];
  const uint64_t both = square_bit[f] | square_bit[t];
  side_set<S>(b) ^= both;
  side_pieces<S>(b)[type] ^= both;
  names[f] = 0;
  names[t] = uint8_t(type);
}

}  // namespace detail

template <Side S>
[[gnu::always_inline]] inline void make_move(Bitboard& b, Move m, MoveUndo& undo) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  // The eight saved fields follow one another in the board record as in the undo record.
  std::memcpy(&undo, &b.colour_move, sizeof undo);
  b.colour_move = O;
  b.taking_passage_yes = 0;

  const int f = move_from(m), t = move_to(m);
  const unsigned piece = move_piece(m), kind = move_kind(m);
  // The two common kinds first, the others through the switch.
  if (kind == MOVE_QUIET) {
    detail::shift<S>(b, f, t);
    if (piece == PAWN && t - f == 2 * T::push) {
      b.taking_passage_yes = 1;
      b.taking_passage_x = uint8_t(f & 7);
      b.taking_passage_y = uint8_t((f + T::push) >> 3);
    }
  } else if (kind == MOVE_CAPTURE) {
    detail::remove<O>(b, t);
    detail::shift<S>(b, f, t);
  } else switch (kind) {
    case MOVE_CASTLING_LONG:
      detail::lift<S>(b, f);
      detail::put<S>(b, t, KING);
      detail::lift<S>(b, T::rook_long);
      detail::put<S>(b, T::rook_long_to, ROOK);
      break;
    case MOVE_CASTLING_SHORT:
      detail::lift<S>(b, f);
      detail::put<S>(b, t, KING);
      detail::lift<S>(b, T::rook_short);
      detail::put<S>(b, T::rook_short_to, ROOK);
      break;
    case MOVE_TAKING_PASSAGE:
      detail::lift<S>(b, f);
      detail::put<S>(b, t, PAWN);
      detail::remove<O>(b, t - T::push);
      break;
    case MOVE_PROMOTION_N: case MOVE_PROMOTION_B: case MOVE_PROMOTION_R: case MOVE_PROMOTION_Q:
      detail::lift<S>(b, f);
      detail::put<S>(b, t, kind - 10);
      side_material<S>(b) = uint16_t(side_material<S>(b) + piece_value[kind - 10] - 100);
      break;
    case MOVE_CAPTURE_PROMOTION_N: case MOVE_CAPTURE_PROMOTION_B:
    case MOVE_CAPTURE_PROMOTION_R: case MOVE_CAPTURE_PROMOTION_Q:
      detail::remove<O>(b, t);
      detail::lift<S>(b, f);
      detail::put<S>(b, t, kind - 20);
      side_material<S>(b) = uint16_t(side_material<S>(b) + piece_value[kind - 20] - 100);
      break;
    default:
      break;
  }
  if (piece == KING) {
    castling_long<S>(b) = 0;
    castling_short<S>(b) = 0;
  } else if (piece == ROOK) {
    if (f == T::rook_long) castling_long<S>(b) = 0;
    else if (f == T::rook_short) castling_short<S>(b) = 0;
  }
  if (move_captured(m) == ROOK) {
    if (t == T::enemy_rook_long) castling_long<O>(b) = 0;
    else if (t == T::enemy_rook_short) castling_short<O>(b) = 0;
  }
  b.all_piece = b.all_white_piece | b.all_black_piece;
  check_board_invariants(b, "after make_move");
}

template <Side S>
[[gnu::always_inline]] inline void unmake_move(Bitboard& b, Move m, const MoveUndo& undo) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  std::memcpy(&b.colour_move, &undo, sizeof undo);  // the side to move is S again

  const int f = move_from(m), t = move_to(m);
  const unsigned kind = move_kind(m), victim = move_captured(m);
  if (kind == MOVE_QUIET) {
    detail::shift<S>(b, t, f);
  } else if (kind == MOVE_CAPTURE) {
    detail::shift<S>(b, t, f);
    detail::restore<O>(b, t, victim);
  } else switch (kind) {
    case MOVE_CASTLING_LONG:
      detail::lift<S>(b, t);
      detail::put<S>(b, f, KING);
      detail::lift<S>(b, T::rook_long_to);
      detail::put<S>(b, T::rook_long, ROOK);
      break;
    case MOVE_CASTLING_SHORT:
      detail::lift<S>(b, t);
      detail::put<S>(b, f, KING);
      detail::lift<S>(b, T::rook_short_to);
      detail::put<S>(b, T::rook_short, ROOK);
      break;
    case MOVE_TAKING_PASSAGE:
      detail::lift<S>(b, t);
      detail::put<S>(b, f, PAWN);
      detail::restore<O>(b, t - T::push, victim);
      break;
    case MOVE_PROMOTION_N: case MOVE_PROMOTION_B: case MOVE_PROMOTION_R: case MOVE_PROMOTION_Q:
      detail::lift<S>(b, t);
      detail::put<S>(b, f, PAWN);
      side_material<S>(b) = uint16_t(side_material<S>(b) - piece_value[kind - 10] + 100);
      break;
    case MOVE_CAPTURE_PROMOTION_N: case MOVE_CAPTURE_PROMOTION_B:
    case MOVE_CAPTURE_PROMOTION_R: case MOVE_CAPTURE_PROMOTION_Q:
      detail::lift<S>(b, t);
      detail::put<S>(b, f, PAWN);
      side_material<S>(b) = uint16_t(side_material<S>(b) - piece_value[kind - 20] + 100);
      detail::restore<O>(b, t, victim);
      break;
    default:
      break;
  }
  b.all_piece = b.all_white_piece | b.all_black_piece;
  check_board_invariants(b, "after unmake_move");
}

// The list-entry forms the callers use: the move at moves[index].
inline void make_move_white(Bitboard& b, const uint8_t& index, MoveUndo& undo, const Move* moves) {
  make_move<WHITE>(b, moves[index], undo);
}
inline void make_move_black(Bitboard& b, const uint8_t& index, MoveUndo& undo, const Move* moves) {
  make_move<BLACK>(b, moves[index], undo);
}
inline void unmake_move_white(Bitboard& b, const uint8_t& index, const MoveUndo& undo, const Move* moves) {
  unmake_move<WHITE>(b, moves[index], undo);
}
inline void unmake_move_black(Bitboard& b, const uint8_t& index, const MoveUndo& undo, const Move* moves) {
  unmake_move<BLACK>(b, moves[index], undo);
}

}  // namespace valmo
