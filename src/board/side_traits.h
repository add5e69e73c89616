// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// What mirrors between the white and the black twins, and access to one side's fields.
#pragma once

#include <cstdint>

#include "board/attack_tables.h"
#include "board/bitboard.h"
#include "board/types.h"

namespace valmo {

template <Side S> struct SideTraits;

template <> struct SideTraits<WHITE> {
  static constexpr int push = 8;                // pawn step
  static constexpr int promotion_rank = 6;      // rank a pawn promotes from (0-based)
  static constexpr int double_step_rank = 1;    // rank a pawn may double-step from
  static constexpr int en_passant_rank = 4;     // rank a pawn captures en passant from
  static constexpr int passage_rank = 2;        // rank of the square a double step passes
  static constexpr uint8_t king_home = E1;
  static constexpr uint8_t rook_long = A1, rook_long_to = D1, king_long_to = C1;
  static constexpr uint8_t rook_short = H1, rook_short_to = F1, king_short_to = G1;
  static constexpr uint8_t knight_long = B1;    // must be empty for the long castling
  static constexpr uint8_t enemy_rook_long = A8, enemy_rook_short = H8;
  static constexpr const SquareTable& pawn_attacks = white_pawn_attacks;
  static constexpr int32_t worst = -INFINITE_SCORE;   // starting best score of this side's node
  static constexpr int32_t mated = -MATE_SCORE;       // this side checkmated at the root
  static constexpr bool improves(int32_t v, int32_t best) { return v > best; }  // white maximises
};

template <> struct SideTraits<BLACK> {
  static constexpr int push = -8;
  static constexpr int promotion_rank = 1;
  static constexpr int double_step_rank = 6;
  static constexpr int en_passant_rank = 3;
  static constexpr int passage_rank = 5;
  static constexpr uint8_t king_home = E8;
  static constexpr uint8_t rook_long = A8, rook_long_to = D8, king_long_to = C8;
  static constexpr uint8_t rook_short = H8, rook_short_to = F8, king_short_to = G8;
  static constexpr uint8_t knight_long = B8;
  static constexpr uint8_t enemy_rook_long = A1, enemy_rook_short = H1;
  static constexpr const SquareTable& pawn_attacks = black_pawn_attacks;
  static constexpr int32_t worst = INFINITE_SCORE;
  static constexpr int32_t mated = MATE_SCORE;
  static constexpr bool improves(int32_t v, int32_t best) { return v < best; }  // black minimises
};

// One side's fields of the board record.
template <Side S> inline uint64_t& side_set(Bitboard& b) {
  if constexpr (S == WHITE) return b.all_white_piece; else return b.all_black_piece;
}
template <Side S> inline uint64_t side_set(const Bitboard& b) {
  if constexpr (S == WHITE) return b.all_white_piece; else return b.all_black_piece;
}
template <Side S> inline uint64_t* side_pieces(Bitboard& b) {
  if constexpr (S == WHITE) return b.white_piece; else return b.black_piece;
}
template <Side S> inline const uint64_t* side_pieces(const Bitboard& b) {
  if constexpr (S == WHITE) return b.white_piece; else return b.black_piece;
}
template <Side S> inline uint8_t* side_names(Bitboard& b) {
  if constexpr (S == WHITE) return b.white_name_from_coord; else return b.black_name_from_coord;
}
template <Side S> inline const uint8_t* side_names(const Bitboard& b) {
  if constexpr (S == WHITE) return b.white_name_from_coord; else return b.black_name_from_coord;
}
template <Side S> inline uint16_t& side_material(Bitboard& b) {
  if constexpr (S == WHITE) return b.value_white_material; else return b.value_black_material;
}
template <Side S> inline uint16_t side_material(const Bitboard& b) {
  if constexpr (S == WHITE) return b.value_white_material; else return b.value_black_material;
}
template <Side S> inline uint8_t& castling_long(Bitboard& b) {
  if constexpr (S == WHITE) return b.castling_Q; else return b.castling_q;
}
template <Side S> inline uint8_t& castling_short(Bitboard& b) {
  if constexpr (S == WHITE) return b.castling_K; else return b.castling_k;
}
template <Side S> inline uint8_t castling_long(const Bitboard& b) {
  if constexpr (S == WHITE) return b.castling_Q; else return b.castling_q;
}
template <Side S> inline uint8_t castling_short(const Bitboard& b) {
  if constexpr (S == WHITE) return b.castling_K; else return b.castling_k;
}

}  // namespace valmo
