// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Playing strength for people: UCI_LimitStrength with UCI_Elo turn the rating into a search of
// fewer nodes and a choice among its best few lines that favours the best less the lower the
// rating. The levels are measured in games against a rated opponent; see the README.
#pragma once

#include <cstdint>

namespace valmo {

// What a rating asks of the search. 0 nodes: no limit of its own.
struct StrengthLevel {
  int32_t elo;
  uint64_t nodes;        // at most this many nodes a move
  uint8_t lines;         // lines each iteration finds to choose from
  int32_t temperature;   // centipawns: a line this much worse is drawn e (2.718) times less often
  int32_t max_loss;      // centipawns: no line this much worse than the best is ever chosen
};

// The lowest and the highest rating offered; the highest is the full strength.
constexpr int32_t LOWEST_ELO = 1350;
constexpr int32_t FULL_STRENGTH_ELO = 1900;

// The level of a rating, between the measured ones: nodes on a logarithmic scale, the rest
// linearly. At FULL_STRENGTH_ELO it is the unweakened search.
StrengthLevel strength_level(int32_t elo);

// The draws of the choice: splitmix64, the same sequence on every platform for one seed.
struct StrengthRandom {
  uint64_t state = 0;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
};

}  // namespace valmo
