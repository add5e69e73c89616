// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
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

// The nearest piece on ray D from s, if it is an enemy queen or an enemy piece of the kind that
// moves along D (a rook on a line, a bishop on a diagonal): its type, else 0. `names` are the
// enemy's, so an own piece there reads 0. The caller has seen that the ray holds such a piece,
// so the ray is not empty.
template <Direction D>
inline uint8_t nearest_slider(const Bitboard& b, int s, const uint8_t* names) {
  constexpr uint8_t kind = D == DIR_N || D == DIR_W || D == DIR_S || D == DIR_E ? ROOK : BISHOP;
  const uint64_t blockers = ray_table<D>()[s] & b.all_piece;
  const uint8_t t = names[ray_grows_upward<D>() ? bit_scan_forward(blockers) : bit_scan_reverse(blockers)];
  return t == kind || t == QUEEN ? t : 0;
}

}  // namespace detail

// Type of the first enemy attacker found on side S's king, 0 if none. Lines first (rooks and
// queens), then diagonals (bishops and queens), knights, the king and pawns. A side without a
// king (possible only from a hand-made board) is never attacked. A ray is scanned only when an
// enemy piece that moves along it stands on it somewhere.
template <Side S>
inline uint8_t king_attacked(const Bitboard& b) {
  constexpr Side O = opposite(S);
  const uint64_t king = side_pieces<S>(b)[KING];
  if (!king) return 0;
  const int k = bit_scan_forward(king);
  const uint8_t* names = side_names<O>(b);
  const uint64_t* pieces = side_pieces<O>(b);
  uint8_t t;
  const uint64_t lines = pieces[ROOK] | pieces[QUEEN];
  if (orthogonal_rays[k] & lines) {
    if ((ray_N[k] & lines) && (t = detail::nearest_slider<DIR_N>(b, k, names))) return t;
    if ((ray_W[k] & lines) && (t = detail::nearest_slider<DIR_W>(b, k, names))) return t;
    if ((ray_S[k] & lines) && (t = detail::nearest_slider<DIR_S>(b, k, names))) return t;
    if ((ray_E[k] & lines) && (t = detail::nearest_slider<DIR_E>(b, k, names))) return t;
  }
  const uint64_t diagonals = pieces[BISHOP] | pieces[QUEEN];
  if (diagonal_rays[k] & diagonals) {
    if ((ray_NE[k] & diagonals) && (t = detail::nearest_slider<DIR_NE>(b, k, names))) return t;
    if ((ray_NW[k] & diagonals) && (t = detail::nearest_slider<DIR_NW>(b, k, names))) return t;
    if ((ray_SW[k] & diagonals) && (t = detail::nearest_slider<DIR_SW>(b, k, names))) return t;
    if ((ray_SE[k] & diagonals) && (t = detail::nearest_slider<DIR_SE>(b, k, names))) return t;
  }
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

inline constexpr auto& white_king_attacked = king_attacked<WHITE>;
inline constexpr auto& black_king_attacked = king_attacked<BLACK>;

// Is a castling square (files c to g of the defender's first rank) attacked by side A?
// Only what can reach that rank is looked at, so the pawn squares need no edge guard.
template <Side A>
inline uint8_t square_attacked_by(const Bitboard& b, int s) {
  const uint8_t* names = side_names<A>(b);
  const uint64_t* pieces = side_pieces<A>(b);
  const uint64_t lines = pieces[ROOK] | pieces[QUEEN], diagonals = pieces[BISHOP] | pieces[QUEEN];
  uint8_t t;
  if constexpr (A == BLACK) {  // a square on rank 1
    if ((ray_N[s] & lines) && (t = detail::nearest_slider<DIR_N>(b, s, names))) return t;
    if ((ray_W[s] & lines) && (t = detail::nearest_slider<DIR_W>(b, s, names))) return t;
    if ((ray_E[s] & lines) && (t = detail::nearest_slider<DIR_E>(b, s, names))) return t;
    if ((ray_NE[s] & diagonals) && (t = detail::nearest_slider<DIR_NE>(b, s, names))) return t;
    if ((ray_NW[s] & diagonals) && (t = detail::nearest_slider<DIR_NW>(b, s, names))) return t;
  } else {  // a square on rank 8
    if ((ray_W[s] & lines) && (t = detail::nearest_slider<DIR_W>(b, s, names))) return t;
    if ((ray_S[s] & lines) && (t = detail::nearest_slider<DIR_S>(b, s, names))) return t;
    if ((ray_E[s] & lines) && (t = detail::nearest_slider<DIR_E>(b, s, names))) return t;
    if ((ray_SW[s] & diagonals) && (t = detail::nearest_slider<DIR_SW>(b, s, names))) return t;
    if ((ray_SE[s] & diagonals) && (t = detail::nearest_slider<DIR_SE>(b, s, names))) return t;
  }
  if (knight_attacks[s] & pieces[KNIGHT]) return KNIGHT;
  if (king_attacks[s] & pieces[KING]) return KING;
  constexpr int near = A == BLACK ? 7 : -7, far = A == BLACK ? 9 : -9;
  if (names[s + near] == PAWN || names[s + far] == PAWN) return PAWN;
  return 0;
}

inline constexpr auto& square_attacked_by_black = square_attacked_by<BLACK>;
inline constexpr auto& square_attacked_by_white = square_attacked_by<WHITE>;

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

inline constexpr auto& white_king_check_extend = king_check_extend<WHITE>;
inline constexpr auto& black_king_check_extend = king_check_extend<BLACK>;

namespace detail {

// The lines from k, each as the whole ray, on which one of the given sliders of that line stands.
inline uint64_t lines_with_sliders(int k, uint64_t line_sliders, uint64_t diagonal_sliders) {
  // Most often no slider stands on any of the four lines, or of the four diagonals: one test each.
  uint64_t set = 0;
  if (orthogonal_rays[k] & line_sliders) {
    if (ray_N[k] & line_sliders) set |= ray_N[k];
    if (ray_W[k] & line_sliders) set |= ray_W[k];
    if (ray_S[k] & line_sliders) set |= ray_S[k];
    if (ray_E[k] & line_sliders) set |= ray_E[k];
  }
  if (diagonal_rays[k] & diagonal_sliders) {
    if (ray_NE[k] & diagonal_sliders) set |= ray_NE[k];
    if (ray_NW[k] & diagonal_sliders) set |= ray_NW[k];
    if (ray_SW[k] & diagonal_sliders) set |= ray_SW[k];
    if (ray_SE[k] & diagonal_sliders) set |= ray_SE[k];
  }
  return set;
}

// The squares of ray D from k up to and including the nearest piece.
template <Direction D>
inline uint64_t reach_along(int k, uint64_t occupied) {
  const SquareTable& ray = ray_table<D>();
  const uint64_t blockers = ray[k] & occupied;
  if (!blockers) return ray[k];
  return ray[k] ^ ray[ray_grows_upward<D>() ? bit_scan_forward(blockers) : bit_scan_reverse(blockers)];
}

// The pawns of side S that may take en passant on this board (none when it is not open).
template <Side S>
inline uint64_t en_passant_takers(const Bitboard& b) {
  if (!b.taking_passage_yes) return 0;
  return SideTraits<opposite(S)>::pawn_attacks[(b.taking_passage_y * 8 + b.taking_passage_x) & 63] &
         side_pieces<S>(b)[PAWN];
}

}  // namespace detail

// Tells most moves of side S that leave its own king unattacked without the attack test after
// make, with the same outcome as that test. A move can leave the own king attacked only when
// that king is attacked already, when the king itself moves, when it is an en-passant capture
// (two squares are vacated), or when it leaves a line from the king on which an enemy piece
// that moves along that line stands. Any other move vacates no square that shields the king
// and only adds a blocker. All of these are told by the square a move leaves: the king's own
// square (its steps and castlings), the pawns that could take en passant, those lines, or every
// square when the king is attacked already.
template <Side S>
struct KingSafety {
  uint64_t unsettled;  // moves from these squares take the attack test

  explicit KingSafety(const Bitboard& b) : KingSafety(b, king_attacked<S>(b) != 0) {}

  // With the answer to "is the own king attacked?" from a caller that already has it.
  KingSafety(const Bitboard& b, bool own_attacked) {
    constexpr Side O = opposite(S);
    const uint64_t king = side_pieces<S>(b)[KING];
    if (own_attacked) {
      unsettled = ~uint64_t(0);
      return;
    }
    unsettled = king;
    if (king) {
      const uint64_t* them = side_pieces<O>(b);
      unsettled |= detail::lines_with_sliders(bit_scan_forward(king), them[ROOK] | them[QUEEN], them[BISHOP] | them[QUEEN]);
    }
    unsettled |= detail::en_passant_takers<S>(b);
  }

  // Settles no move: every move takes the attack test.
  KingSafety() : unsettled(~uint64_t(0)) {}

  // True when the move certainly leaves the own king unattacked.
  bool keeps_king_safe(Move m) const { return !(unsettled & square_bit[move_from(m)]); }
};

// Settles most moves of a search node without the attack tests after make, with the same
// outcome as those tests: the own king as KingSafety tells, and the check on the enemy king.
// A move can attack the enemy king only when that king is attacked already, when it leaves a
// line from the enemy king on which an own rook, bishop or queen of that line stands (which
// covers a slider moving away along its own line), when the piece lands where its kind reaches
// the enemy king over the present blockers, or when it is a castling, an en-passant capture or
// a promotion. The moves outside these cases give no check; the others take the full test.
template <Side S>
struct MoveFilter {
  KingSafety<S> own;
  bool enemy_attacked;        // the enemy king is attacked before the move
  uint64_t enemy_lines;       // lines from the enemy king holding an own slider of that line
  uint64_t reach[7];          // by piece type: squares from which it attacks the enemy king

  explicit MoveFilter(const Bitboard& b) : MoveFilter(b, king_attacked<S>(b) != 0) {}

  // With the own king's state from a caller that already has it (a search node's in_check).
  MoveFilter(const Bitboard& b, bool own_attacked) : own(b, own_attacked) {
    constexpr Side O = opposite(S);
    enemy_attacked = king_attacked<O>(b) != 0;
    enemy_lines = 0;
    for (uint64_t& r : reach) r = 0;
    if (const uint64_t king = side_pieces<O>(b)[KING]) {
      const int k = bit_scan_forward(king);
      const uint64_t* mine = side_pieces<S>(b);
      enemy_lines = detail::lines_with_sliders(k, mine[ROOK] | mine[QUEEN], mine[BISHOP] | mine[QUEEN]);
      const uint64_t occupied = b.all_piece;
      const uint64_t lines = detail::reach_along<DIR_N>(k, occupied) | detail::reach_along<DIR_W>(k, occupied) |
                             detail::reach_along<DIR_S>(k, occupied) | detail::reach_along<DIR_E>(k, occupied);
      const uint64_t diagonals = detail::reach_along<DIR_NE>(k, occupied) | detail::reach_along<DIR_NW>(k, occupied) |
                                 detail::reach_along<DIR_SW>(k, occupied) | detail::reach_along<DIR_SE>(k, occupied);
      reach[PAWN] = king_attacks[k];  // a wider set than the pawn squares; it only costs tests
      reach[KNIGHT] = knight_attacks[k];
      reach[BISHOP] = diagonals;
      reach[ROOK] = lines;
      reach[QUEEN] = lines | diagonals;
      reach[KING] = king_attacks[k];
    }
  }

  // Settles no move: every move takes both attack tests.
  static MoveFilter settling_nothing() { return MoveFilter(); }

  bool keeps_king_safe(Move m) const { return own.keeps_king_safe(m); }

  // True when the move certainly leaves the enemy king unattacked.
  bool gives_no_check(Move m) const {
    const unsigned kind = move_kind(m);
    if (enemy_attacked || (kind != MOVE_QUIET && kind != MOVE_CAPTURE)) return false;
    return !(enemy_lines & square_bit[move_from(m)]) && !(reach[move_piece(m)] & square_bit[move_to(m)]);
  }

 private:
  MoveFilter() : enemy_attacked(true), enemy_lines(~uint64_t(0)), reach{} {}
};

}  // namespace valmo
