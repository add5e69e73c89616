// Attack tests: is a king attacked, is a castling square attacked. Each looks outward from
// the square along the rays and jump patterns, never by generating the opponent's moves.
#pragma once

#include <cstdint>

#include "board/attack_tables.h"
#include "board/bitboard.h"
#include "board/bitops.h"
#include "board/side_traits.h"

namespace valmo {

namespace detail {

// The nearest piece on ray D from s, if it belongs to the set `attackers` and is of type t1 or t2.
template <Direction D>
inline uint8_t ray_attacker(const Bitboard& b, int s, uint64_t attackers, const uint8_t* names, uint8_t t1, uint8_t t2) {
  const uint64_t blockers = ray_table<D>()[s] & b.all_piece;
  if (!blockers) return 0;
  const int nearest = ray_grows_upward<D>() ? bit_scan_forward(blockers) : bit_scan_reverse(blockers);
  if (!(attackers & square_bit[nearest])) return 0;
  const uint8_t type = names[nearest];
  return (type == t1 || type == t2) ? type : 0;
}

}  // namespace detail

// Type of the first enemy attacker found on side S's king, 0 if none. Lines first (rooks and
// queens), then diagonals (bishops and queens), knights, the king and pawns. A side without a
// king (possible only from a hand-made board) is never attacked.
template <Side S>
inline uint8_t king_attacked(const Bitboard& b) {
  constexpr Side O = opposite(S);
  const uint64_t king = side_pieces<S>(b)[KING];
  if (!king) return 0;
  const int k = bit_scan_forward(king);
  const uint64_t them = side_set<O>(b);
  const uint8_t* names = side_names<O>(b);
  const uint64_t* pieces = side_pieces<O>(b);
  uint8_t t;
  if ((t = detail::ray_attacker<DIR_N>(b, k, them, names, ROOK, QUEEN))) return t;
  if ((t = detail::ray_attacker<DIR_W>(b, k, them, names, ROOK, QUEEN))) return t;
  if ((t = detail::ray_attacker<DIR_S>(b, k, them, names, ROOK, QUEEN))) return t;
  if ((t = detail::ray_attacker<DIR_E>(b, k, them, names, ROOK, QUEEN))) return t;
  if ((t = detail::ray_attacker<DIR_NE>(b, k, them, names, BISHOP, QUEEN))) return t;
  if ((t = detail::ray_attacker<DIR_NW>(b, k, them, names, BISHOP, QUEEN))) return t;
  if ((t = detail::ray_attacker<DIR_SW>(b, k, them, names, BISHOP, QUEEN))) return t;
  if ((t = detail::ray_attacker<DIR_SE>(b, k, them, names, BISHOP, QUEEN))) return t;
  if (knight_attacks[k] & pieces[KNIGHT]) return KNIGHT;
  if (king_attacks[k] & pieces[KING]) return KING;
  const int file = k & 7;
  if constexpr (S == WHITE) {
    // Black pawns attack downward: they stand one rank above the king.
    if (k < 56) {
      if (file != 0 && names[k + 7] == PAWN) return PAWN;
      if (file != 7 && names[k + 9] == PAWN) return PAWN;
    }
  } else {
    if (k >= 8) {
      if (file != 7 && names[k - 7] == PAWN) return PAWN;
      if (file != 0 && names[k - 9] == PAWN) return PAWN;
    }
  }
  return 0;
}

inline uint8_t white_king_attacked(const Bitboard& b) { return king_attacked<WHITE>(b); }
inline uint8_t black_king_attacked(const Bitboard& b) { return king_attacked<BLACK>(b); }

// Is a castling square (files c to g of the defender's first rank) attacked by side A?
// Only what can reach that rank is looked at, so the pawn squares need no edge guard.
template <Side A>
inline uint8_t square_attacked_by(const Bitboard& b, int s) {
  const uint64_t them = side_set<A>(b);
  const uint8_t* names = side_names<A>(b);
  const uint64_t* pieces = side_pieces<A>(b);
  uint8_t t;
  if constexpr (A == BLACK) {  // a square on rank 1
    if ((t = detail::ray_attacker<DIR_N>(b, s, them, names, ROOK, QUEEN))) return t;
    if ((t = detail::ray_attacker<DIR_W>(b, s, them, names, ROOK, QUEEN))) return t;
    if ((t = detail::ray_attacker<DIR_E>(b, s, them, names, ROOK, QUEEN))) return t;
    if ((t = detail::ray_attacker<DIR_NE>(b, s, them, names, BISHOP, QUEEN))) return t;
    if ((t = detail::ray_attacker<DIR_NW>(b, s, them, names, BISHOP, QUEEN))) return t;
  } else {  // a square on rank 8
    if ((t = detail::ray_attacker<DIR_W>(b, s, them, names, ROOK, QUEEN))) return t;
    if ((t = detail::ray_attacker<DIR_S>(b, s, them, names, ROOK, QUEEN))) return t;
    if ((t = detail::ray_attacker<DIR_E>(b, s, them, names, ROOK, QUEEN))) return t;
    if ((t = detail::ray_attacker<DIR_SW>(b, s, them, names, BISHOP, QUEEN))) return t;
    if ((t = detail::ray_attacker<DIR_SE>(b, s, them, names, BISHOP, QUEEN))) return t;
  }
  if (knight_attacks[s] & pieces[KNIGHT]) return KNIGHT;
  if (king_attacks[s] & pieces[KING]) return KING;
  constexpr int near = A == BLACK ? 7 : -7, far = A == BLACK ? 9 : -9;
  if (names[s + near] == PAWN || names[s + far] == PAWN) return PAWN;
  return 0;
}

inline uint8_t square_attacked_by_black(const Bitboard& b, int s) { return square_attacked_by<BLACK>(b, s); }
inline uint8_t square_attacked_by_white(const Bitboard& b, int s) { return square_attacked_by<WHITE>(b, s); }

// The check extension: when the king of side S is attacked the child searches one ply more.
// The caller presets depth_out to its depth.
template <Side S>
inline void king_check_extend(const Bitboard& b, uint8_t depth, uint8_t& depth_out, uint8_t& in_check) {
  if (king_attacked<S>(b)) {
    in_check = 1;
    depth_out = uint8_t(depth + 1);
  } else {
    in_check = 0;
  }
}

inline void white_king_check_extend(const Bitboard& b, uint8_t depth, uint8_t& depth_out, uint8_t& in_check) {
  king_check_extend<WHITE>(b, depth, depth_out, in_check);
}
inline void black_king_check_extend(const Bitboard& b, uint8_t depth, uint8_t& depth_out, uint8_t& in_check) {
  king_check_extend<BLACK>(b, depth, depth_out, in_check);
}

}  // namespace valmo
