// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Repetition: a node whose position stood an even number of plies, at least four, before it
// is a draw. Plies 1 to 3 look at the game before the root, deeper plies at the search path.
#pragma once

#include <cstdint>

#include "search/records.h"

namespace valmo {

inline bool is_repetition(const KeyHistory& h, uint8_t ply) {
  const uint64_t key = h.path_key[ply];
  if (ply <= 3) {
    const int n = h.game->last + ply;
    for (int d = 4; n - d >= 0; d += 2)
      if (key == h.game->keys[n - d]) return true;
    return false;
  }
  for (int d = 4; ply - d >= 0; d += 2)
    if (key == h.path_key[ply - d]) return true;
  return false;
}

}  // namespace valmo
