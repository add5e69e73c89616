// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The legality of generated moves told without playing them: the checks on the own king and
// the pieces pinned to it are found once for a node, and a move is then judged by where it goes.
// Only an en-passant capture, which vacates two squares, is still played and taken back.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/attack_tables.h"
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/bitops.h"
#include "board/make_move.h"
#include "board/move_list.h"
#include "board/side_traits.h"
#include "board/slider_attacks.h"
#include "board/types.h"

namespace valmo {

namespace detail {

// The squares from which a pawn of side A attacks s, for every square of the board (the pawn
// attack tables leave out the first and last ranks, where a king may stand).
constexpr SquareTable make_pawn_attackers(int dr) {
  SquareTable t{};
  for (int s = 0; s < 64; ++s) {
    const int f = s & 7, r = (s >> 3) - dr;
    if (r < 1 || r > 6) continue;
    if (f > 0) t[s] |= uint64_t(1) << (r * 8 + f - 1);
    if (f < 7) t[s] |= uint64_t(1) << (r * 8 + f + 1);
  }
  return t;
}

inline constexpr SquareTable white_pawn_attackers = make_pawn_attackers(1);
inline constexpr SquareTable black_pawn_attackers = make_pawn_attackers(-1);

template <Side A> constexpr const SquareTable& pawn_attackers() {
  if constexpr (A == WHITE) return white_pawn_attackers; else return black_pawn_attackers;
}

static_assert(white_pawn_attackers[E8] == 0x0028000000000000ULL && white_pawn_attackers[E1] == 0);
static_assert(black_pawn_attackers[E1] == 0x2800 && black_pawn_attackers[E8] == 0);

}  // namespace detail

// Whether side A attacks square s when the pieces stand on `occupied` (A's own pieces as the
// board has them: a piece of A on s itself attacks nothing there).
template <Side A>
inline bool attacked_over(const Bitboard& b, int s, uint64_t occupied) {
  const uint64_t* p = side_pieces<A>(b);
  return (knight_attacks[s] & p[KNIGHT]) || (detail::pawn_attackers<A>()[s] & p[PAWN]) ||
         (king_attacks[s] & p[KING]) || (rook_attacks(s, occupied) & (p[ROOK] | p[QUEEN])) ||
         (bishop_attacks(s, occupied) & (p[BISHOP] | p[QUEEN]));
}

// Calls visit(index) for each entry of the list, in list order, whose origin square is one of
// `origins`. Not in check these are a few squares (the king, the pinned pieces), and with SSE2
// the list is looked at four entries at a time, their origin fields compared with each square at
// once; a 32-bit build would otherwise test each entry against a set in two words.
template <class Visit>
inline void for_each_entry_from(const MoveList& list, uint64_t origins, Visit&& visit) {
  const unsigned n = list.move_count;
  unsigned i = 0;
#if defined(__SSE2__)
  int square[4];
  unsigned found = 0;
  uint64_t rest = origins;
  for (; rest && found < 4; rest &= rest - 1) square[found++] = bit_scan_forward(rest);
  if (found && !rest) {
    while (found < 4) square[found++] = square[0];
    const __m128i field = _mm_set1_epi32(int(make_move_word(0, 0, 63, 0, 0)));
    const __m128i a = _mm_set1_epi32(int(make_move_word(0, 0, unsigned(square[0]), 0, 0)));
    const __m128i c = _mm_set1_epi32(int(make_move_word(0, 0, unsigned(square[1]), 0, 0)));
    const __m128i d = _mm_set1_epi32(int(make_move_word(0, 0, unsigned(square[2]), 0, 0)));
    const __m128i e = _mm_set1_epi32(int(make_move_word(0, 0, unsigned(square[3]), 0, 0)));
    for (; i + 4 <= n; i += 4) {
      const __m128i from = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(list.moves + i)), field);
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(from, a), _mm_cmpeq_epi32(from, c)),
                                       _mm_or_si128(_mm_cmpeq_epi32(from, d), _mm_cmpeq_epi32(from, e)));
      for (unsigned mask = unsigned(_mm_movemask_ps(_mm_castsi128_ps(hit))); mask; mask &= mask - 1)
        visit(i + unsigned(__builtin_ctz(mask)));
    }
  }
#endif
  for (; i < n; ++i)
    if (origins & square_bit[move_from(list.moves[i])]) visit(i);
}

// Tells which generated moves of side S leave its own king unattacked, with the same outcome as
// the attack test after make. Not in check, only three kinds of move can expose the king: its
// own steps (the destination must not be attacked once the king has left its square; castling
// was tested square by square when it was generated), a move of a pinned piece off the line
// of its pin, and an en-passant capture. In check, every move must also take the checking piece
// or step between it and the king, and against two checkers only the king can move.
template <Side S>
struct LegalityTest {
  uint64_t unsettled = 0;       // the moves from these squares take the test; the others are legal
  uint64_t king = 0;            // the own king's square as a set
  uint64_t pinned = 0;          // own pieces that shield the king from an enemy slider
  uint64_t evasions = ~uint64_t(0);  // in check, the squares a piece other than the king may go to
  uint64_t pin_lines[8];        // from the king up to the pinning slider, one for each pinned piece
  unsigned pins = 0;
  int k = 0;

  explicit LegalityTest(const Bitboard& b) {
    constexpr Side O = opposite(S);
    const uint64_t* own = side_pieces<S>(b);
    const uint64_t* them = side_pieces<O>(b);
    king = own[KING];
    if (!king) return;  // a hand-made board without this king: every move stands
    k = bit_scan_forward(king);
    uint64_t checkers = (knight_attacks[k] & them[KNIGHT]) | (detail::pawn_attackers<O>()[k] & them[PAWN]);
    uint64_t check_lines = 0;
    const uint64_t lines = them[ROOK] | them[QUEEN], diagonals = them[BISHOP] | them[QUEEN];
    if (orthogonal_rays[k] & lines) {
      look_along<DIR_N>(b, lines, checkers, check_lines);
      look_along<DIR_W>(b, lines, checkers, check_lines);
      look_along<DIR_S>(b, lines, checkers, check_lines);
      look_along<DIR_E>(b, lines, checkers, check_lines);
    }
    if (diagonal_rays[k] & diagonals) {
      look_along<DIR_NE>(b, diagonals, checkers, check_lines);
      look_along<DIR_NW>(b, diagonals, checkers, check_lines);
      look_along<DIR_SW>(b, diagonals, checkers, check_lines);
      look_along<DIR_SE>(b, diagonals, checkers, check_lines);
    }
    if (checkers) {
      unsettled = ~uint64_t(0);
      evasions = (checkers & (checkers - 1)) ? 0 : checkers | check_lines;
      return;
    }
    unsettled = king | pinned | detail::en_passant_takers<S>(b);
  }

  // True when the move is legal without a test.
  bool settles(Move m) const { return !(unsettled & square_bit[move_from(m)]); }

  // Whether a generated move of S leaves the own king unattacked. The board is as it was
  // afterwards (an en-passant capture is played and taken back).
  bool legal(Bitboard& b, Move m) const {
    constexpr Side O = opposite(S);
    const int f = int(move_from(m)), t = int(move_to(m));
    const unsigned kind = move_kind(m);
    if (king & square_bit[f]) {
      if (kind == MOVE_CASTLING_LONG || kind == MOVE_CASTLING_SHORT) return true;
      return !attacked_over<O>(b, t, b.all_piece ^ king);
    }
    if (kind == MOVE_TAKING_PASSAGE) {
      MoveUndo undo;
      make_move<S>(b, m, undo);
      const bool safe = !king_attacked<S>(b);
      unmake_move<S>(b, m, undo);
      return safe;
    }
    if (!(evasions & square_bit[t])) return false;
    if (pinned & square_bit[f])
      for (unsigned i = 0; i < pins; ++i)
        if (pin_lines[i] & square_bit[f]) return pin_lines[i] & square_bit[t];
    return true;
  }

  // The number of legal entries of a list generated for S on this board, which is as it was
  // afterwards.
  unsigned legal_count(Bitboard& b, const MoveList& list) const {
    unsigned count = list.move_count;
    for_each_entry_from(list, unsettled, [&](unsigned i) { count -= !legal(b, list.moves[i]); });
    return count;
  }

 private:
  // Ray D from the king, which holds one of the enemy sliders of its kind: the nearest piece is
  // that slider (a check), or an own piece with such a slider next behind it (a pin).
  template <Direction D>
  void look_along(const Bitboard& b, uint64_t sliders, uint64_t& checkers, uint64_t& check_lines) {
    const SquareTable& ray = ray_table<D>();
    if (!(ray[k] & sliders)) return;
    constexpr bool up = ray_grows_upward<D>();
    const uint64_t blockers = ray[k] & b.all_piece;
    const int near = up ? bit_scan_forward(blockers) : bit_scan_reverse(blockers);
    if (sliders & square_bit[near]) {
      checkers |= square_bit[near];
      check_lines |= ray[k] ^ ray[near];
      return;
    }
    if (!(side_set<S>(b) & square_bit[near])) return;
    const uint64_t behind = ray[near] & b.all_piece;
    if (!behind) return;
    const int next = up ? bit_scan_forward(behind) : bit_scan_reverse(behind);
    if (!(sliders & square_bit[next])) return;
    pinned |= square_bit[near];
    pin_lines[pins++] = ray[k] ^ ray[next];
  }
};

}  // namespace valmo
