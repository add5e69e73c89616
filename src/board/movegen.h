// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Move generation for the side to move: captures and promotions first (with ordering
// scores), then quiet moves appended after them. Moves are pseudo-legal; the caller tests
// the own king after make.
#pragma once

#include <cstdint>

#include "board/attack_tables.h"
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/bitops.h"
#include "board/move_list.h"
#include "board/side_traits.h"
#include "board/slider_attacks.h"
#include "board/types.h"

namespace valmo {

namespace detail {

// The index is 8-bit like the counts, so a write can never leave the 256 slots.
struct ListWriter {
  MoveList& list;
  uint8_t n;
  void add(Move m, int32_t score) {
    list.moves[n] = m;
    list.scores[n] = score;
    ++n;
  }
  void add(Move m) {
    list.moves[n] = m;
    ++n;
  }
};

// The captures of a slider on s, given the enemy pieces it attacks: at most one on each ray,
// listed ray by ray in the order D... . A single target needs no sorting into rays.
template <Direction... D>
inline void slider_captures(ListWriter& w, uint64_t targets, int s, const uint8_t* victims, unsigned piece) {
  auto add = [&](int t) {
    const unsigned victim = victims[t];
    w.add(make_move_word(victim, MOVE_CAPTURE, s, t, piece), int32_t(10 * victim - piece));
  };
  if (!(targets & (targets - 1))) {
    add(bit_scan_forward(targets));
    return;
  }
  ((void)((targets & ray_table<D>()[s]) && (add(bit_scan_forward(targets & ray_table<D>()[s])), true)), ...);
}

// Captures along the lines (rook moves) and along the diagonals (bishop moves) of a slider on
// s. A slider without an enemy piece anywhere on those rays needs no attack lookup.
inline void line_captures(ListWriter& w, const Bitboard& b, int s, uint64_t enemy, const uint8_t* victims,
                          unsigned piece) {
  if (!(orthogonal_rays[s] & enemy)) return;
  if (const uint64_t targets = rook_attacks(s, b.all_piece) & enemy)
    slider_captures<DIR_N, DIR_W, DIR_S, DIR_E>(w, targets, s, victims, piece);
}
inline void diagonal_captures(ListWriter& w, const Bitboard& b, int s, uint64_t enemy, const uint8_t* victims,
                              unsigned piece) {
  if (!(diagonal_rays[s] & enemy)) return;
  if (const uint64_t targets = bishop_attacks(s, b.all_piece) & enemy)
    slider_captures<DIR_NE, DIR_NW, DIR_SW, DIR_SE>(w, targets, s, victims, piece);
}

// Quiet moves to the empty squares of ray D up to its nearest blocker, in ascending square
// order. A 64-bit build takes the ray's set up to the blocker and walks its bits. A 32-bit
// build, where each step of a walk over a set costs the two-word forms, walks the squares
// themselves instead: a ray that grows upward outward from s, one that grows downward inward
// from its far end, stopping at the blocker or one step past the board's edge. The move word
// itself is stepped, its destination field added to in unsigned arithmetic, so that the word of
// a stop off the board is still one the walk reaches. Both give the same moves in the same order.
template <Direction D>
inline void slide_quiet(ListWriter& w, const Bitboard& b, int s, unsigned piece) {
  const SquareTable& ray = ray_table<D>();
  const uint64_t blockers = ray[s] & b.all_piece;
#if __SIZEOF_POINTER__ >= 8
  uint64_t targets = ray[s];
  if (blockers) {
    const int nearest = ray_grows_upward<D>() ? bit_scan_forward(blockers) : bit_scan_reverse(blockers);
    targets ^= ray[nearest] ^ square_bit[nearest];
  }
  for_each_square(targets, [&](int t) { w.add(make_move_word(0, MOVE_QUIET, s, t, piece)); });
#else
  constexpr int step = ray_step<D>();
  constexpr Move to_one = make_move_word(0, 0, 0, 1, 0);
  int stop = ray_end<D>()[s];
  if (blockers) stop = ray_grows_upward<D>() ? bit_scan_forward(blockers) : bit_scan_reverse(blockers);
  const Move base = make_move_word(0, MOVE_QUIET, s, 0, piece);
  const Move stop_word = base + Move(stop) * to_one, s_word = base + Move(s) * to_one;
  if constexpr (step > 0) {
    for (Move m = s_word + step * to_one; m != stop_word; m += step * to_one) w.add(m);
  } else {
    for (Move m = stop_word - step * to_one; m != s_word; m -= step * to_one) w.add(m);
  }
#endif
}

inline void jump_quiet(ListWriter& w, uint64_t targets, int s, unsigned piece) {
  for_each_square(targets, [&](int t) { w.add(make_move_word(0, MOVE_QUIET, s, t, piece)); });
}

inline void jump_captures(ListWriter& w, uint64_t targets, int s, const uint8_t* victims, unsigned piece) {
  for_each_square(targets, [&](int t) {
    const unsigned victim = victims[t];
    w.add(make_move_word(victim, MOVE_CAPTURE, s, t, piece), int32_t(10 * victim - piece));
  });
}

}  // namespace detail

// Captures, promotions and en-passant captures of side S, written from index 0. An ordinary
// capture scores 10 x victim - attacker; promotions score their kind code; en passant scores 5.
// Victims come from the enemy colour set while blockers come from all_piece, so a kind the
// quiescence search hid from the enemy set is neither captured nor looked through.
template <Side S>
inline void generate_captures(MoveList& list, const Bitboard& b) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  detail::ListWriter w{list, 0};
  const uint64_t enemy = side_set<O>(b);
  const uint8_t* victims = side_names<O>(b);
  const uint64_t* own = side_pieces<S>(b);

  // Only pawns that can capture, promote or take en passant produce entries; they are visited
  // in ascending order like all pawns. Pawns stand on ranks 2 to 7.
  const uint64_t pawns = own[PAWN] & 0x00FFFFFFFFFFFF00ULL;
  uint64_t busy;
  // The enemy pieces are stepped back to the squares a pawn takes them from: one shift a
  // direction, which a 32-bit build does in several instructions.
  if constexpr (S == WHITE)
    busy = pawns & (((enemy & ~FILE_H) >> 7) | ((enemy & ~FILE_A) >> 9));
  else
    busy = pawns & (((enemy & ~FILE_H) << 9) | ((enemy & ~FILE_A) << 7));
  busy |= pawns & (uint64_t(0xFF) << (8 * T::promotion_rank));
  if (b.taking_passage_yes) busy |= pawns & (uint64_t(0xFF) << (8 * T::en_passant_rank));
  for_each_square(busy, [&](int s) {
    if ((s >> 3) == T::promotion_rank) {
      const int step = s + T::push;
      if (!(b.all_piece & square_bit[step]))
        for (unsigned kind = MOVE_PROMOTION_Q; kind >= MOVE_PROMOTION_N; --kind)
          w.add(make_move_word(0, kind, s, step, PAWN), int32_t(kind));
      for_each_square(T::pawn_attacks[s] & enemy, [&](int t) {
        const unsigned victim = victims[t];
        for (unsigned kind = MOVE_CAPTURE_PROMOTION_Q; kind >= MOVE_CAPTURE_PROMOTION_N; --kind)
          w.add(make_move_word(victim, kind, s, t, PAWN), int32_t(kind));
      });
    } else {
      detail::jump_captures(w, T::pawn_attacks[s] & enemy, s, victims, PAWN);
    }
    if (b.taking_passage_yes && (s >> 3) == T::en_passant_rank) {
      const int e = uint8_t(b.taking_passage_y * 8 + b.taking_passage_x);
      const int file = s & 7;
      bool hit;
      if constexpr (S == WHITE)
        hit = (e == s + 9 && file != 7) || (e == s + 7 && file != 0);
      else
        hit = (e == s - 9 && file != 0) || (e == s - 7 && file != 7);
      if (hit) w.add(make_move_word(victims[e - T::push], MOVE_TAKING_PASSAGE, s, e, PAWN), 5);
    }
  });
  for_each_square(own[KNIGHT], [&](int s) {
    detail::jump_captures(w, knight_attacks[s] & enemy, s, victims, KNIGHT);
  });
  for_each_square(own[BISHOP], [&](int s) { detail::diagonal_captures(w, b, s, enemy, victims, BISHOP); });
  for_each_square(own[ROOK], [&](int s) { detail::line_captures(w, b, s, enemy, victims, ROOK); });
  // A queen's rays in the same order as a rook's and then a bishop's.
  for_each_square(own[QUEEN], [&](int s) {
    detail::line_captures(w, b, s, enemy, victims, QUEEN);
    detail::diagonal_captures(w, b, s, enemy, victims, QUEEN);
  });
  if (own[KING]) {
    const int k = bit_scan_forward(own[KING]);
    detail::jump_captures(w, king_attacks[k] & enemy, k, victims, KING);
  }
  list.capture_count = w.n;
  list.move_count = w.n;
}

namespace detail {

// Castling of side S is open: the right is set (a set right is trusted to mean that king and
// rook stand on their home squares), the squares between them are empty, and the king's
// square, the square it passes and the square it reaches are not attacked. The square next to
// the long rook must be empty but may be attacked.
template <Side S>
inline bool can_castle_long(const Bitboard& b) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  constexpr uint64_t path = (uint64_t(1) << T::knight_long) | (uint64_t(1) << T::king_long_to) |
                            (uint64_t(1) << T::rook_long_to);
  return castling_long<S>(b) && !(b.all_piece & path) && !square_attacked_by<O>(b, T::king_long_to) &&
         !square_attacked_by<O>(b, T::rook_long_to) && !square_attacked_by<O>(b, T::king_home);
}

template <Side S>
inline bool can_castle_short(const Bitboard& b) {
  using T = SideTraits<S>;
  constexpr Side O = opposite(S);
  constexpr uint64_t path = (uint64_t(1) << T::rook_short_to) | (uint64_t(1) << T::king_short_to);
  return castling_short<S>(b) && !(b.all_piece & path) && !square_attacked_by<O>(b, T::king_home) &&
         !square_attacked_by<O>(b, T::rook_short_to) && !square_attacked_by<O>(b, T::king_short_to);
}

}  // namespace detail

// Quiet moves of side S appended from move_count: king steps, castling (long first), queens,
// rooks, bishops, knights, pawns. Only the castling entries get a score (3 long, 4 short).
template <Side S>
inline void generate_quiet(MoveList& list, const Bitboard& b) {
  using T = SideTraits<S>;
  detail::ListWriter w{list, list.move_count};
  const uint64_t* own = side_pieces<S>(b);
  const uint64_t empty = ~b.all_piece;

  if (own[KING]) {
    const int k = bit_scan_forward(own[KING]);
    detail::jump_quiet(w, king_attacks[k] & empty, k, KING);
    if (detail::can_castle_long<S>(b)) w.add(make_move_word(0, MOVE_CASTLING_LONG, k, T::king_long_to, KING), 3);
    if (detail::can_castle_short<S>(b)) w.add(make_move_word(0, MOVE_CASTLING_SHORT, k, T::king_short_to, KING), 4);
  }
  for_each_square(own[QUEEN], [&](int s) {
    detail::slide_quiet<DIR_N>(w, b, s, QUEEN);
    detail::slide_quiet<DIR_W>(w, b, s, QUEEN);
    detail::slide_quiet<DIR_S>(w, b, s, QUEEN);
    detail::slide_quiet<DIR_E>(w, b, s, QUEEN);
    detail::slide_quiet<DIR_NE>(w, b, s, QUEEN);
    detail::slide_quiet<DIR_NW>(w, b, s, QUEEN);
    detail::slide_quiet<DIR_SW>(w, b, s, QUEEN);
    detail::slide_quiet<DIR_SE>(w, b, s, QUEEN);
  });
  for_each_square(own[ROOK], [&](int s) {
    detail::slide_quiet<DIR_N>(w, b, s, ROOK);
    detail::slide_quiet<DIR_W>(w, b, s, ROOK);
    detail::slide_quiet<DIR_S>(w, b, s, ROOK);
    detail::slide_quiet<DIR_E>(w, b, s, ROOK);
  });
  for_each_square(own[BISHOP], [&](int s) {
    detail::slide_quiet<DIR_NE>(w, b, s, BISHOP);
    detail::slide_quiet<DIR_NW>(w, b, s, BISHOP);
    detail::slide_quiet<DIR_SW>(w, b, s, BISHOP);
    detail::slide_quiet<DIR_SE>(w, b, s, BISHOP);
  });
  for_each_square(own[KNIGHT], [&](int s) {
    detail::jump_quiet(w, knight_attacks[s] & empty, s, KNIGHT);
  });
  // The pawns that can step: not on the rank they promote from (those steps are promotions),
  // the square ahead empty; of those, the ones still on the rank they start from with the second
  // square empty too may also step twice. Both sets are found for all pawns at once, the empty
  // squares shifted back by one and two steps: down the board for white, up for black.
  constexpr uint64_t promotion_rank = uint64_t(0xFF) << (8 * T::promotion_rank);
  constexpr uint64_t double_step_rank = uint64_t(0xFF) << (8 * T::double_step_rank);
  uint64_t steps, double_steps;
  if constexpr (S == WHITE) {
    steps = own[PAWN] & ~promotion_rank & (empty >> 8);
    double_steps = steps & double_step_rank & (empty >> 16);
  } else {
    steps = own[PAWN] & ~promotion_rank & (empty << 8);
    double_steps = steps & double_step_rank & (empty << 16);
  }
  for_each_square(steps, [&](int s) {
    const int single = s + T::push;
    const bool may_double = double_steps & square_bit[s];
    // Targets go in ascending square order: white's single step comes first, black's double step.
    if constexpr (S == WHITE) {
      w.add(make_move_word(0, MOVE_QUIET, s, single, PAWN));
      if (may_double) w.add(make_move_word(0, MOVE_QUIET, s, single + T::push, PAWN));
    } else {
      if (may_double) w.add(make_move_word(0, MOVE_QUIET, s, single + T::push, PAWN));
      w.add(make_move_word(0, MOVE_QUIET, s, single, PAWN));
    }
  });
  list.move_count = w.n;
}

namespace detail {

// Whether a quiet move of a slider from f reaches t along one of the directions D...: t on the
// ray and no piece between (t itself was found empty).
template <Direction... D>
inline bool slides_to(const Bitboard& b, int f, int t) {
  return ((((ray_table<D>()[f] & square_bit[t]) &&
            !((ray_table<D>()[f] ^ ray_table<D>()[t] ^ square_bit[t]) & b.all_piece))) ||
          ...);
}

}  // namespace detail

// Whether generate_quiet<S> on this board produces the move word m, without generating: the
// same rules asked of one move.
template <Side S>
inline bool quiet_generated(const Bitboard& b, Move m) {
  using T = SideTraits<S>;
  const unsigned kind = move_kind(m), p = move_piece(m);
  const int f = int(move_from(m)), t = int(move_to(m));
  if (m != make_move_word(0, kind, unsigned(f), unsigned(t), p)) return false;  // a capture, or stray bits
  const uint64_t* own = side_pieces<S>(b);
  if (kind == MOVE_QUIET) {
    if (b.all_piece & square_bit[t]) return false;
    switch (p) {
      case KING:
        return own[KING] && f == bit_scan_forward(own[KING]) && (king_attacks[f] & square_bit[t]);
      case KNIGHT:
        return (own[KNIGHT] & square_bit[f]) && (knight_attacks[f] & square_bit[t]);
      case BISHOP:
        return (own[BISHOP] & square_bit[f]) && detail::slides_to<DIR_NE, DIR_NW, DIR_SW, DIR_SE>(b, f, t);
      case ROOK:
        return (own[ROOK] & square_bit[f]) && detail::slides_to<DIR_N, DIR_W, DIR_S, DIR_E>(b, f, t);
      case QUEEN:
        return (own[QUEEN] & square_bit[f]) &&
               detail::slides_to<DIR_N, DIR_W, DIR_S, DIR_E, DIR_NE, DIR_NW, DIR_SW, DIR_SE>(b, f, t);
      case PAWN: {
        if (!(own[PAWN] & square_bit[f]) || (f >> 3) == T::promotion_rank) return false;
        const int single = f + T::push;
        if (single < 0 || single > 63 || (b.all_piece & square_bit[single])) return false;
        return t == single || ((f >> 3) == T::double_step_rank && t == single + T::push);
      }
      default:
        return false;
    }
  }
  if (p != KING || !own[KING] || f != bit_scan_forward(own[KING])) return false;
  if (kind == MOVE_CASTLING_LONG) return t == T::king_long_to && detail::can_castle_long<S>(b);
  if (kind == MOVE_CASTLING_SHORT) return t == T::king_short_to && detail::can_castle_short<S>(b);
  return false;
}

// The named twins, called where the side is chosen at the top (position setup, the driver).
inline constexpr auto& generate_captures_white = generate_captures<WHITE>;
inline constexpr auto& generate_captures_black = generate_captures<BLACK>;
inline constexpr auto& generate_quiet_white = generate_quiet<WHITE>;
inline constexpr auto& generate_quiet_black = generate_quiet<BLACK>;

// Captures then quiet moves of the side to move.
inline void generate_all(MoveList& list, const Bitboard& b) {
  if (b.colour_move) {
    generate_captures_white(list, b);
    generate_quiet_white(list, b);
  } else {
    generate_captures_black(list, b);
    generate_quiet_black(list, b);
  }
}

}  // namespace valmo
