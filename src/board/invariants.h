// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The board's invariants, checked after every make and unmake and at every search node when the
// build defines VALMO_CHECK_INVARIANTS (the debug preset); elsewhere the checks are empty. The
// first broken one is printed on standard error with where it was found, and the program aborts.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"

#ifdef VALMO_CHECK_INVARIANTS
#include <cstdio>
#include <cstdlib>

#include "board/attack_tables.h"
#include "board/bitops.h"
#include "board/zobrist.h"
#endif

namespace valmo {

#ifdef VALMO_CHECK_INVARIANTS

namespace invariants {

// One side's sets and square table: the piece sets are disjoint and make up the colour set, and
// the table names on each square the set that holds it, 0 where the side has nothing.
inline const char* broken_side(uint64_t colour_set, const uint64_t* pieces, const uint8_t* names) {
  if (pieces[NO_PIECE]) return "a piece set of type 0 is not empty";
  uint64_t seen = 0;
  for (unsigned type = PAWN; type <= KING; ++type) {
    if (seen & pieces[type]) return "two piece sets share a square";
    seen |= pieces[type];
  }
  if (seen != colour_set) return "the piece sets do not make up the colour set";
  for (unsigned s = 0; s < 64; ++s) {
    const unsigned type = names[s];
    const uint64_t bit = uint64_t(1) << s;
    if (type > KING) return "the square table holds a type above king";
    if (type ? !(pieces[type] & bit) : (colour_set & bit) != 0) return "the square table disagrees with the piece sets";
  }
  return nullptr;
}

// A side's castling rights stand only with its king on its home square and the rook of each
// right in its corner.
inline bool rights_stand(uint8_t long_right, uint8_t short_right, const uint8_t* names, unsigned king_home,
                         unsigned long_corner, unsigned short_corner) {
  if (!long_right && !short_right) return true;
  return names[king_home] == KING && (!long_right || names[long_corner] == ROOK) &&
         (!short_right || names[short_corner] == ROOK);
}

}  // namespace invariants

// What make and unmake keep true of the board: the sets and tables agree, at most one king a
// side and exactly one for the side that has just moved (the quiescence search makes the
// capture of a king left en prise, then takes it back), no pawn on the first or last rank, and
// an en-passant square only just behind a pawn that has made its double step. Make and unmake
// leave the key to their callers, and they are tested on boards the position command would not
// set up (a castling right without its rook), so those belong to the search node check.
inline const char* broken_board_invariant(const Bitboard& b) {
  if (b.all_white_piece & b.all_black_piece) return "a square holds a white and a black piece";
  if (b.all_piece != (b.all_white_piece | b.all_black_piece)) return "all_piece is not white | black";
  if (const char* s = invariants::broken_side(b.all_white_piece, b.white_piece, b.white_name_from_coord))
    return s;
  if (const char* s = invariants::broken_side(b.all_black_piece, b.black_piece, b.black_name_from_coord))
    return s;
  if (b.colour_move > 1) return "colour_move is neither 0 nor 1";
  const int white_kings = pop_count(b.white_piece[KING]), black_kings = pop_count(b.black_piece[KING]);
  if (white_kings > 1 || black_kings > 1) return "a side has more than one king";
  if ((b.colour_move ? black_kings : white_kings) != 1) return "the side that has just moved has no king";
  if ((b.white_piece[PAWN] | b.black_piece[PAWN]) & 0xFF000000000000FFULL) return "a pawn on the first or last rank";
  if ((b.castling_K | b.castling_Q | b.castling_k | b.castling_q) > 1) return "a castling right is neither 0 nor 1";
  if (b.taking_passage_yes > 1) return "taking_passage_yes is neither 0 nor 1";
  if (b.taking_passage_yes) {
    const unsigned x = b.taking_passage_x, y = b.taking_passage_y;
    if (x > 7 || y != (b.colour_move ? 5u : 2u)) return "the en-passant square is not on the passed rank";
    const unsigned passed = y * 8 + x;
    const unsigned pawn = b.colour_move ? passed - 8 : passed + 8, origin = b.colour_move ? passed + 8 : passed - 8;
    const uint8_t* mover = b.colour_move ? b.black_name_from_coord : b.white_name_from_coord;
    if ((b.all_piece & (square_bit[passed] | square_bit[origin])) || mover[pawn] != PAWN)
      return "the en-passant square is not just behind a pawn's double step";
  }
  return nullptr;
}

// What holds at every node of the search besides: each side has its king, the side to move is
// the node's, castling rights stand only with king and rook at home, and the key is the one
// worked out from scratch. The material totals are not checked: they are set from the pieces
// when a search starts (the position command leaves them as they were) and the search tests
// give a node totals of their own.
inline const char* broken_search_node_invariant(const Bitboard& b, Side to_move) {
  if (const char* s = broken_board_invariant(b)) return s;
  if (pop_count(b.white_piece[KING]) != 1 || pop_count(b.black_piece[KING]) != 1) return "a side has no king";
  if (b.colour_move != to_move) return "colour_move is not the node's side";
  if (!invariants::rights_stand(b.castling_Q, b.castling_K, b.white_name_from_coord, E1, A1, H1) ||
      !invariants::rights_stand(b.castling_q, b.castling_k, b.black_name_from_coord, E8, A8, H8))
    return "a castling right without its king and rook at home";
  Bitboard scratch = b;
  compute_hash_key(scratch);
  if (scratch.hash_key != b.hash_key) return "hash_key differs from the key worked out from scratch";
  return nullptr;
}

[[noreturn]] inline void invariant_broken(const char* where, const char* what) {
  std::fprintf(stderr, "board invariant broken %s: %s\n", where, what);
  std::abort();
}

inline void check_board_invariants(const Bitboard& b, const char* where) {
  if (const char* what = broken_board_invariant(b)) invariant_broken(where, what);
}

inline void check_search_node_invariants(const Bitboard& b, Side to_move) {
  if (const char* what = broken_search_node_invariant(b, to_move)) invariant_broken("at a search node", what);
}

#else

inline void check_board_invariants(const Bitboard&, const char*) {}
inline void check_search_node_invariants(const Bitboard&, Side) {}

#endif

}  // namespace valmo
