// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/strength.h"

#include <cmath>

namespace valmo {

namespace {

// The levels, lowest first; the last is the full strength, those between are drawn from their
// neighbours. They are measured against Stockfish at the same UCI_Elo at 60 s + 0.6 s
// (scripts/calibrate-strength.sh; doc/strength.md has the figures). The node count sets the
// strength; the lines and the temperature vary the games.
constexpr StrengthLevel LEVELS[] = {
    {LOWEST_ELO, 4000, 4, 32, 85},
    {1500, 9797, 4, 26, 70},
    {1600, 24000, 3, 20, 55},
    {1800, 300000, 2, 8, 20},
    {FULL_STRENGTH_ELO, 0, 1, 1, 0},
};
constexpr unsigned LEVEL_COUNT = sizeof LEVELS / sizeof LEVELS[0];

}  // namespace

StrengthLevel strength_level(int32_t elo) {
  if (elo <= LEVELS[0].elo) return LEVELS[0];
  if (elo >= FULL_STRENGTH_ELO) return LEVELS[LEVEL_COUNT - 1];
  unsigned i = 1;
  while (LEVELS[i].elo < elo) ++i;
  // A listed level plays its own figures: through the logarithms its node count could come out
  // one short.
  if (LEVELS[i].elo == elo) return LEVELS[i];
  const StrengthLevel& lo = LEVELS[i - 1];
  const StrengthLevel& hi = LEVELS[i];
  const double t = double(elo - lo.elo) / double(hi.elo - lo.elo);
  auto between = [t](double a, double b) { return a + (b - a) * t; };
  // Toward the full strength the last measured level's node count goes on growing at the rate
  // of the step below it.
  const double lo_nodes = double(lo.nodes);
  const double hi_nodes = hi.nodes > 0 ? double(hi.nodes) : lo_nodes * lo_nodes / double(LEVELS[i - 2].nodes);
  StrengthLevel out;
  out.elo = elo;
  out.nodes = uint64_t(std::exp(between(std::log(lo_nodes), std::log(hi_nodes))));
  out.lines = uint8_t(std::lround(between(lo.lines, hi.lines)));
  out.temperature = int32_t(std::lround(between(lo.temperature, hi.temperature)));
  out.max_loss = int32_t(std::lround(between(lo.max_loss, hi.max_loss)));
  if (out.lines < 1) out.lines = 1;
  if (out.temperature < 1) out.temperature = 1;
  return out;
}

}  // namespace valmo
