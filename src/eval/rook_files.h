// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Rook mobility along the rook's file, from white's point of view: each rook earns a point for
// each square of its file it sees up and down to the first piece, that piece included unless it
// is an own piece. Two forms give the same values: rook after rook, the file read as a byte;
// and, where SSE2 is there (both targets build with it), all rooks of both sides at once in the
// two halves of an SSE2 register, white's in the low half.
#pragma once

#include <array>
#include <cstdint>

#include "board/bitops.h"

#if defined(__SSE2__)
#define VALMO_PAIRED_ROOK_FILES 1
#include <emmintrin.h>
#endif

namespace valmo {
namespace rook_detail {

// Per rank of the rook and pattern of its file (a bit per rank), the ranks it sees.
using FileSight = std::array<std::array<uint8_t, 256>, 8>;

constexpr FileSight make_file_sight() {
  FileSight t{};
  for (int r = 0; r < 8; ++r)
    for (int pattern = 0; pattern < 256; ++pattern) {
      int seen = 0;
      for (int up = r + 1; up < 8; ++up) {
        seen |= 1 << up;
        if (pattern & (1 << up)) break;
      }
      for (int down = r - 1; down >= 0; --down) {
        seen |= 1 << down;
        if (pattern & (1 << down)) break;
      }
      t[r][pattern] = uint8_t(seen);
    }
  return t;
}
inline constexpr FileSight file_sight = make_file_sight();

constexpr std::array<uint8_t, 256> make_byte_counts() {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v)
    for (int i = 0; i < 8; ++i) t[v] += (v >> i) & 1;
  return t;
}
inline constexpr std::array<uint8_t, 256> byte_counts = make_byte_counts();

inline int rook_mobility(SquareIndex s, uint64_t occupied, uint64_t own) {
  const int file = int(s & 7);
  return byte_counts[file_sight[s >> 3][file_bits(occupied, file)] & ~file_bits(own, file)];
}

// Rook after rook.
inline int rook_files_score_portable(uint64_t white_rooks, uint64_t black_rooks, uint64_t white, uint64_t black) {
  const uint64_t occupied = white | black;
  int score = 0;
  for_each_index(white_rooks, [&](SquareIndex s) { score += rook_mobility(s, occupied, white); });
  for_each_index(black_rooks, [&](SquareIndex s) { score -= rook_mobility(s, occupied, black); });
  return score;
}

#ifdef VALMO_PAIRED_ROOK_FILES

inline __m128i pair_of(const uint64_t& low, const uint64_t& high) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&low)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&high)));
}

// All rooks at once. The squares a side's rooks see upwards are filled from the rooks through
// the empty squares (in steps of one, two and four ranks) and moved one rank further, which adds
// the first piece; downwards the same. No square is seen upwards by two rooks, nor downwards:
// a rook's look stops at the next rook of its file. So each side's count is the squares seen
// upwards plus those seen downwards, its own pieces left out, counted a half at a time.
inline int rook_files_score_paired(const uint64_t& white_rooks, const uint64_t& black_rooks, const uint64_t& white,
                                   const uint64_t& black) {
  const __m128i rooks = pair_of(white_rooks, black_rooks), own = pair_of(white, black);
  const __m128i occupied = _mm_or_si128(own, _mm_shuffle_epi32(own, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m128i empty = _mm_xor_si128(occupied, _mm_set1_epi32(-1));

  __m128i up = _mm_or_si128(rooks, _mm_and_si128(empty, _mm_slli_epi64(rooks, 8)));
  __m128i open = _mm_and_si128(empty, _mm_slli_epi64(empty, 8));
  up = _mm_or_si128(up, _mm_and_si128(open, _mm_slli_epi64(up, 16)));
  open = _mm_and_si128(open, _mm_slli_epi64(open, 16));
  up = _mm_or_si128(up, _mm_and_si128(open, _mm_slli_epi64(up, 32)));
  up = _mm_andnot_si128(own, _mm_slli_epi64(up, 8));

  __m128i down = _mm_or_si128(rooks, _mm_and_si128(empty, _mm_srli_epi64(rooks, 8)));
  open = _mm_and_si128(empty, _mm_srli_epi64(empty, 8));
  down = _mm_or_si128(down, _mm_and_si128(open, _mm_srli_epi64(down, 16)));
  open = _mm_and_si128(open, _mm_srli_epi64(open, 16));
  down = _mm_or_si128(down, _mm_and_si128(open, _mm_srli_epi64(down, 32)));
  down = _mm_andnot_si128(own, _mm_srli_epi64(down, 8));

  // Bits counted in fields of four (each at most 4 + 4), then in bytes, then summed per half.
  const __m128i fives = _mm_set1_epi8(0x55), threes = _mm_set1_epi8(0x33), low_nibbles = _mm_set1_epi8(0x0F);
  auto nibbles = [&](__m128i set) {
    set = _mm_sub_epi64(set, _mm_and_si128(_mm_srli_epi64(set, 1), fives));
    return _mm_add_epi64(_mm_and_si128(set, threes), _mm_and_si128(_mm_srli_epi64(set, 2), threes));
  };
  const __m128i seen = _mm_add_epi64(nibbles(up), nibbles(down));
  const __m128i bytes =
      _mm_add_epi64(_mm_and_si128(seen, low_nibbles), _mm_and_si128(_mm_srli_epi64(seen, 4), low_nibbles));
  const __m128i counts = _mm_sad_epu8(bytes, _mm_setzero_si128());
  return _mm_cvtsi128_si32(counts) - _mm_cvtsi128_si32(_mm_unpackhi_epi64(counts, counts));
}

#endif

}  // namespace rook_detail

// Both sides' rooks; the sets are read where they stand, so that a 32-bit build loads them
// straight into the SSE2 register.
inline int rook_files_score(const uint64_t& white_rooks, const uint64_t& black_rooks, const uint64_t& white,
                            const uint64_t& black) {
#ifdef VALMO_PAIRED_ROOK_FILES
  return rook_detail::rook_files_score_paired(white_rooks, black_rooks, white, black);
#else
  return rook_detail::rook_files_score_portable(white_rooks, black_rooks, white, black);
#endif
}

}  // namespace valmo
