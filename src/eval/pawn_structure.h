// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The pawn-structure terms of the static score: unopposed, passed and doubled pawns, from
// white's point of view. Two forms give the same values: one side after the other in plain
// 64-bit operations, and, where SSE2 is there (both targets build with it), both sides at once
// in the two halves of an SSE2 register, black's pawns seen from its own side of the board.
// The pawn sets go into the register straight from memory and are turned inside it, so the
// i386 build never moves a 64-bit set through its 32-bit registers.
#pragma once

#include <cstdint>

#include "board/attack_tables.h"
#include "board/bitops.h"
#include "eval/eval_tables.h"

#if defined(__SSE2__)
#define VALMO_PAIRED_PAWN_STRUCTURE 1
#include <emmintrin.h>
#endif

namespace valmo {
namespace pawn_detail {

// Squares strictly below / above some square of a set, on the same file.
inline uint64_t span_down(uint64_t set) {
  set >>= 8;
  set |= set >> 8;
  set |= set >> 16;
  return set | (set >> 32);
}
inline uint64_t span_up(uint64_t set) {
  set <<= 8;
  set |= set << 8;
  set |= set << 16;
  return set | (set << 32);
}

// The unopposed and passed pawn terms of one side, given its pawns and the span of the enemy
// pawns that oppose them (the squares behind an enemy pawn, seen from this side). A pawn with
// no enemy pawn ahead on its file earns 10, and 10 more for each neighbouring file without an
// enemy pawn ahead of it; it is passed when both neighbouring files are free (an edge file
// counts as free).
struct PawnTerms {
  int bonus_count;       // the 10-point terms
  uint64_t passed;
};

// Bits of a set counted in fields of four: each field holds the count of its four bits.
inline uint64_t nibble_counts(uint64_t set) {
  set -= (set >> 1) & 0x5555555555555555ULL;
  return (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
}

// The total of nibble counts summed from several sets (each field at most 15).
inline int total_of(uint64_t nibbles) {
  const uint64_t bytes = (nibbles & 0x0F0F0F0F0F0F0F0FULL) + ((nibbles >> 4) & 0x0F0F0F0F0F0F0F0FULL);
  return int((bytes * 0x0101010101010101ULL) >> 56);
}

inline PawnTerms pawn_terms(uint64_t own, uint64_t enemy_span) {
  const uint64_t unopposed = own & ~enemy_span;
  const uint64_t right_free = unopposed & ~FILE_H & ~(enemy_span >> 1);
  const uint64_t left_free = unopposed & ~FILE_A & ~(enemy_span << 1);
  const uint64_t passed = (right_free & FILE_A) | (left_free & FILE_H) | (right_free & left_free);
  // Each unopposed pawn earns 1, 2 or 3 tens: its parity is in unopposed ^ right ^ left and its
  // second bit in right | left (both neighbour sets are parts of the unopposed set).
  const uint64_t ones = unopposed ^ right_free ^ left_free, twos = right_free | left_free;
  return {total_of(nibble_counts(ones) + 2 * nibble_counts(twos)), passed};
}

// Files holding a square of each set, as one byte per set: white's in the low byte.
inline uint32_t file_bytes(uint64_t set) {
  set |= set >> 32;
  set |= set >> 16;
  set |= set >> 8;
  return uint32_t(set) & 0xFF;
}

// The pawn terms that depend on the two pawn sets alone: unopposed, passed and doubled pawns,
// from white's point of view, one side after the other.
inline int pawn_structure_score_portable(uint64_t white_pawns, uint64_t black_pawns) {
  int score = 0;
  // A white pawn is opposed when it stands below a black pawn of its file, a black pawn when it
  // stands above a white one.
  const uint64_t below_black = span_down(black_pawns), above_white = span_up(white_pawns);
  const PawnTerms white_terms = pawn_terms(white_pawns, below_black);
  score += 10 * white_terms.bonus_count;
  for_each_square(white_terms.passed, [&](int s) { score += passed_pawn_white[s]; });
  const PawnTerms black_terms = pawn_terms(black_pawns, above_white);
  score -= 10 * black_terms.bonus_count;
  for_each_square(black_terms.passed, [&](int s) { score -= passed_pawn_black[s]; });

  // Doubled pawns, once per file however many stand there: the files with a pawn above
  // (white) or below (black) another pawn of the same side.
  uint32_t files = file_bytes(white_pawns & above_white) | (file_bytes(black_pawns & below_black) << 8);
  files -= (files >> 1) & 0x5555u;
  files = (files & 0x3333u) + ((files >> 2) & 0x3333u);
  files = (files + (files >> 4)) & 0x0F0Fu;  // the white count in the low byte, black's above
  return score + 10 * (int(files >> 8) - int(files & 0xFF));
}

#ifdef VALMO_PAIRED_PAWN_STRUCTURE

// Both halves turned top to bottom: rank r becomes rank 7 - r, files stay. The bytes of each
// 16-bit field swap, then the four fields of each half reverse.
inline __m128i flip_ranks(__m128i sets) {
  sets = _mm_or_si128(_mm_slli_epi16(sets, 8), _mm_srli_epi16(sets, 8));
  sets = _mm_shufflelo_epi16(sets, _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shufflehi_epi16(sets, _MM_SHUFFLE(0, 1, 2, 3));
}

inline __m128i pair_mask(uint64_t mask) { return _mm_set1_epi64x(static_cast<long long>(mask)); }

// Both sides at once. Black's pawns and white's, turned top to bottom, make black the side
// that moves up the board like white, so one set of operations serves both halves: the low
// half holds white (own pawns W, opposing pawns B), the high half black (own flip(B), opposing
// flip(W)). Counts do not change with the turn; black's passed squares come out turned, where
// white's passed-pawn table gives black's values (black's table is white's turned). The doubled
// files are counted in the first rank's byte, so neither side may have a pawn on its first rank,
// which no position the engine accepts has.
inline int pawn_structure_score_paired(uint64_t white_pawns, uint64_t black_pawns) {
  const __m128i sets = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&white_pawns)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&black_pawns)));
  const __m128d plain = _mm_castsi128_pd(sets), flipped = _mm_castsi128_pd(flip_ranks(sets));
  const __m128i own = _mm_castpd_si128(_mm_move_sd(flipped, plain));        // W, flip(B)
  const __m128i enemy = _mm_castpd_si128(_mm_shuffle_pd(plain, flipped, 1));  // B, flip(W)
  // Squares below some opposing pawn of the file. Turned top to bottom, with the halves
  // swapped, they are the squares above some own pawn: black's opposing pawns are white's own
  // turned, and white's are black's.
  __m128i span = _mm_srli_epi64(enemy, 8);
  span = _mm_or_si128(span, _mm_srli_epi64(span, 8));
  span = _mm_or_si128(span, _mm_srli_epi64(span, 16));
  span = _mm_or_si128(span, _mm_srli_epi64(span, 32));
  const __m128i above = _mm_shuffle_epi32(flip_ranks(span), _MM_SHUFFLE(1, 0, 3, 2));

  const __m128i unopposed = _mm_andnot_si128(span, own);
  const __m128i right_free =
      _mm_andnot_si128(_mm_or_si128(pair_mask(FILE_H), _mm_srli_epi64(span, 1)), unopposed);
  const __m128i left_free = _mm_andnot_si128(_mm_or_si128(pair_mask(FILE_A), _mm_slli_epi64(span, 1)), unopposed);
  const __m128i twos = _mm_or_si128(right_free, left_free);
  // Passed: both neighbouring files free, or the one neighbour of an edge pawn.
  const __m128i passed =
      _mm_or_si128(_mm_and_si128(right_free, left_free), _mm_and_si128(twos, pair_mask(FILE_A | FILE_H)));

  // Doubled pawns: the files holding an own pawn above another, gathered into the first byte of
  // each half. The files without one are counted with the tens, in the first rank's byte where
  // no pawn stands: 8 less the doubled files, the same 8 in both halves.
  __m128i files = _mm_and_si128(own, above);
  files = _mm_or_si128(files, _mm_srli_epi64(files, 32));
  files = _mm_or_si128(files, _mm_srli_epi64(files, 16));
  files = _mm_or_si128(files, _mm_srli_epi64(files, 8));
  const __m128i single_files = _mm_andnot_si128(files, pair_mask(0xFF));
  const __m128i ones = _mm_or_si128(_mm_xor_si128(_mm_xor_si128(unopposed, right_free), left_free), single_files);

  // Bits counted in fields of four, then in bytes, then summed per half.
  const __m128i fives = pair_mask(0x5555555555555555ULL), threes = pair_mask(0x3333333333333333ULL);
  const __m128i low_nibbles = pair_mask(0x0F0F0F0F0F0F0F0FULL);
  auto nibbles = [&](__m128i set) {
    set = _mm_sub_epi64(set, _mm_and_si128(_mm_srli_epi64(set, 1), fives));
    return _mm_add_epi64(_mm_and_si128(set, threes), _mm_and_si128(_mm_srli_epi64(set, 2), threes));
  };
  const __m128i units_nibbles = _mm_add_epi64(nibbles(ones), _mm_slli_epi64(nibbles(twos), 1));
  const __m128i units_bytes = _mm_add_epi64(_mm_and_si128(units_nibbles, low_nibbles),
                                            _mm_and_si128(_mm_srli_epi64(units_nibbles, 4), low_nibbles));
  const __m128i units = _mm_sad_epu8(units_bytes, _mm_setzero_si128());

  // Per half: tens less doubled files (plus 8); white's half counts for, black's against.
  const int white_units = _mm_cvtsi128_si32(units);
  const int black_units = _mm_cvtsi128_si32(_mm_unpackhi_epi64(units, units));
  int score = 10 * (white_units - black_units);

  alignas(16) uint64_t passed_sets[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(passed_sets), passed);
  for_each_index(passed_sets[0], [&](SquareIndex s) { score += passed_pawn_white[s]; });
  for_each_index(passed_sets[1], [&](SquareIndex s) { score -= passed_pawn_white[s]; });
  return score;
}

#endif

}  // namespace pawn_detail

inline int pawn_structure_score(uint64_t white_pawns, uint64_t black_pawns) {
#ifdef VALMO_PAIRED_PAWN_STRUCTURE
  return pawn_detail::pawn_structure_score_paired(white_pawns, black_pawns);
#else
  return pawn_detail::pawn_structure_score_portable(white_pawns, black_pawns);
#endif
}

}  // namespace valmo
