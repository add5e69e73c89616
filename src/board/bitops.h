// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Bit scans and counts over 64-bit sets. Callers never pass an empty set to a scan.
#pragma once

#include <cstddef>
#include <cstdint>

namespace valmo {

// Lowest set bit. A 32-bit build looks at the low half first, so it needs no 64-bit scan; a
// 64-bit build scans the whole word at once, which gives the same index.
inline int bit_scan_forward(uint64_t set) {
#if __SIZEOF_POINTER__ >= 8
  return __builtin_ctzll(set);
#else
  const uint32_t low = uint32_t(set);
  if (low) return __builtin_ctz(low);
  return 32 + __builtin_ctz(uint32_t(set >> 32));
#endif
}

// Highest set bit: the high half first on a 32-bit build.
inline int bit_scan_reverse(uint64_t set) {
#if __SIZEOF_POINTER__ >= 8
  return 63 - __builtin_clzll(set);
#else
  const uint32_t high = uint32_t(set >> 32);
  if (high) return 63 - __builtin_clz(high);
  return 31 - __builtin_clz(uint32_t(set));
#endif
}

// Number of set bits, by adding neighbouring fields: the baseline instruction sets of both
// targets have no population-count instruction, and the library call is slower than this.
inline int pop_count_32(uint32_t set) {
  set -= (set >> 1) & 0x55555555u;
  set = (set & 0x33333333u) + ((set >> 2) & 0x33333333u);
  set = (set + (set >> 4)) & 0x0F0F0F0Fu;
  return int((set * 0x01010101u) >> 24);
}

inline int pop_count(uint64_t set) {
#if __SIZEOF_POINTER__ >= 8
  set -= (set >> 1) & 0x5555555555555555ULL;
  set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int((set * 0x0101010101010101ULL) >> 56);
#else
  return pop_count_32(uint32_t(set)) + pop_count_32(uint32_t(set >> 32));
#endif
}

// Calls visit(square) for each square of a set, in ascending order. A 32-bit build walks the
// low half and then the high half, so that each step is one 32-bit scan and one 32-bit clear
// instead of the two-word forms; the order, and so every move list, is the same.
template <class Visit>
inline void for_each_square(uint64_t set, Visit&& visit) {
#if __SIZEOF_POINTER__ >= 8
  for (; set; set &= set - 1) visit(__builtin_ctzll(set));
#else
  for (uint32_t low = uint32_t(set); low; low &= low - 1) visit(__builtin_ctz(low));
  for (uint32_t high = uint32_t(set >> 32); high; high &= high - 1) visit(32 + __builtin_ctz(high));
#endif
}

// The same walk for visitors that index tables with the square, which comes as a SquareIndex.
// On x86-64 __builtin_ctzll gives an int, which GCC widens with one more instruction before
// every table read, and it clears the scan's destination first with another; the scan written
// out yields a word as wide as an address itself. Its encoding is the one GCC uses for the
// builtin (a plain bit scan on processors without the newer instruction), and the set is never
// empty when it runs. Other builds walk as for_each_square does.
#if __SIZEOF_POINTER__ >= 8 && defined(__x86_64__)
using SquareIndex = size_t;
#else
using SquareIndex = int;
#endif

// The lowest set bit of a set that is not empty, as a SquareIndex.
inline SquareIndex index_of_lowest(uint64_t set) {
#if __SIZEOF_POINTER__ >= 8 && defined(__x86_64__)
  uint64_t index;
  asm("rep bsfq %1, %0" : "=r"(index) : "r"(set) : "cc");
  return SquareIndex(index);
#else
  return bit_scan_forward(set);
#endif
}

template <class Visit>
inline void for_each_index(uint64_t set, Visit&& visit) {
#if __SIZEOF_POINTER__ >= 8 && defined(__x86_64__)
  for (; set; set &= set - 1) visit(index_of_lowest(set));
#else
  for_each_square(set, visit);
#endif
}

// One file of a set as a byte, bit r for rank r. Both forms gather the eight squares with one
// multiplication that moves each into its own bit. The 32-bit form lays the upper half of the
// board (ranks 5 to 8) four bits above the lower half, so one 32-bit multiplication does it, which
// a 32-bit build does in one instruction instead of three.
inline uint32_t file_bits_64(uint64_t set, int file) {
  return uint32_t((((set >> file) & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56);
}

inline uint32_t file_bits_32(uint64_t set, int file) {
  // Rank 4h + r (h = 1 for the upper half, r = 0 to 3 within it) sits at bit 8r + 4h; the
  // factor's term 2^(24 - 7r) puts it at bit 24 + 4h + r, and no two of the other products meet
  // each other or these, so nothing carries.
  constexpr uint32_t ranks = 0x01010101u, gather = 0x01020408u;
  const uint32_t low = (uint32_t(set) >> file) & ranks, high = (uint32_t(set >> 32) >> file) & ranks;
  return ((low | (high << 4)) * gather) >> 24;
}

inline uint32_t file_bits(uint64_t set, int file) {
#if __SIZEOF_POINTER__ >= 8
  return file_bits_64(set, file);
#else
  return file_bits_32(set, file);
#endif
}

}  // namespace valmo
