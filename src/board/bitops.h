// Bit scans and counts over 64-bit sets. Callers never pass an empty set to a scan.
#pragma once

#include <cstdint>

namespace valmo {

// Lowest set bit: the low half first, so the 32-bit build needs no 64-bit scan.
inline int bit_scan_forward(uint64_t set) {
  const uint32_t low = uint32_t(set);
  if (low) return __builtin_ctz(low);
  return 32 + __builtin_ctz(uint32_t(set >> 32));
}

// Highest set bit: the high half first.
inline int bit_scan_reverse(uint64_t set) {
  const uint32_t high = uint32_t(set >> 32);
  if (high) return 63 - __builtin_clz(high);
  return 31 - __builtin_clz(uint32_t(set));
}

inline int pop_count(uint64_t set) { return __builtin_popcountll(set); }

// Takes the lowest square out of a set and returns it (set serialisation, ascending order).
inline int pop_lowest(uint64_t& set) {
  const int s = bit_scan_forward(set);
  set &= set - 1;
  return s;
}

}  // namespace valmo
