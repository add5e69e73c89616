// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Bit scans and counts over 64-bit sets. Callers never pass an empty set to a scan.
#pragma once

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

// Takes the lowest square out of a set and returns it (set serialisation, ascending order).
inline int pop_lowest(uint64_t& set) {
  const int s = bit_scan_forward(set);
  set &= set - 1;
  return s;
}

}  // namespace valmo
