// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "board/slider_attacks.h"

#include "board/bitops.h"

namespace valmo {

uint64_t slider_attack_table[SLIDER_TABLE_SIZE];

namespace {

// The squares of ray D from s up to and including the nearest piece of `occupied`.
template <Direction D>
uint64_t reach(int s, uint64_t occupied) {
  const SquareTable& ray = ray_table<D>();
  const uint64_t blockers = ray[s] & occupied;
  if (!blockers) return ray[s];
  return ray[s] ^ ray[ray_grows_upward<D>() ? bit_scan_forward(blockers) : bit_scan_reverse(blockers)];
}

// Every subset of each square's mask, walked with the borrow trick, gets the attacks the rays
// give over it.
void fill(const std::array<SliderKey, 64>& keys, bool rook) {
  for (int s = 0; s < 64; ++s) {
    const uint64_t mask = keys[s].mask;
    uint64_t set = 0;
    do {
      slider_attack_table[slider_index(keys[s], set)] =
          rook ? reach<DIR_N>(s, set) | reach<DIR_W>(s, set) | reach<DIR_S>(s, set) | reach<DIR_E>(s, set)
               : reach<DIR_NE>(s, set) | reach<DIR_NW>(s, set) | reach<DIR_SW>(s, set) | reach<DIR_SE>(s, set);
      set = (set - mask) & mask;
    } while (set);
  }
}

struct Filler {
  Filler() {
    fill(rook_keys, true);
    fill(bishop_keys, false);
  }
};
const Filler filler;

}  // namespace

}  // namespace valmo
