// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/wdl.h"

#include <cmath>

#include "board/bitops.h"

namespace valmo {

namespace {

// The fitted model: a score s wins with probability 1 / (1 + e^-((s - a) / b)) and loses with
// 1 / (1 + e^-((-s - a) / b)); a and b are cubics in x = material / 58, material clamped to 17
// to 78, coefficients from x^3 down. scripts/fit_wdl.py fitted them to the positions of 2,005
// games of valmo-uci against itself at 1 s + 0.01 s (scripts/wdl-data.tsv): the midpoint runs
// from 117 cp with all the material to about 90 cp in the middlegame and 296 cp with little
// left, the width from 216 cp to about 111 cp and 127 cp at the end.
constexpr double MIDPOINT[4] = {-315.3890, 1193.6159, -1403.6005, 612.6733};
constexpr double WIDTH[4] = {239.8278, -372.5245, 145.8675, 110.3229};

double cubic(const double (&c)[4], double x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; }

// e^x for |x| <= 60 by x = k ln 2 + r, |r| <= ln 2 / 2, and the series of e^r to the 13th
// power: additions, multiplications, floor and ldexp only, each exact or correctly rounded.
double exp_of(double x) {
  constexpr double LN2_HI = 6.93147180369123816490e-01, LN2_LO = 1.90821492927058770002e-10;
  constexpr double INV_LN2 = 1.44269504088896338700e+00;
  const double k = std::floor(x * INV_LN2 + 0.5);
  const double r = (x - k * LN2_HI) - k * LN2_LO;
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 13; ++n) {
    term = term * r / n;
    sum += term;
  }
  return std::ldexp(sum, int(k));
}

// 1000 / (1 + e^-u), rounded to a whole per mille.
int32_t per_mille(double u) {
  if (u > 60.0) u = 60.0;
  if (u < -60.0) u = -60.0;
  return int32_t(std::floor(1000.0 / (1.0 + exp_of(-u)) + 0.5));
}

}  // namespace

unsigned material_count(const Bitboard& b) {
  constexpr unsigned WORTH[7] = {0, 1, 3, 3, 5, 9, 0};
  unsigned sum = 0;
  for (int piece = PAWN; piece <= QUEEN; ++piece)
    sum += WORTH[piece] * unsigned(pop_count(b.white_piece[piece]) + pop_count(b.black_piece[piece]));
  return sum;
}

WinDrawLoss wdl_from(int32_t score, unsigned material) {
  if (score > MATE_FOUND) return {1000, 0, 0};
  if (score < -MATE_FOUND) return {0, 0, 1000};
  const double x = double(material < 17 ? 17 : material > 78 ? 78 : material) / 58.0;
  const double a = cubic(MIDPOINT, x), b = cubic(WIDTH, x);
  int32_t win = per_mille((double(score) - a) / b), loss = per_mille((-double(score) - a) / b);
  // Rounding can carry the two past 1000 where they meet; the larger gives way (both, in turn,
  // when they are equal), so that a score and its negation still swap them.
  while (win + loss > 1000) {
    if (win >= loss) --win;
    if (win + loss > 1000 && loss >= win) --loss;
  }
  return {uint16_t(win), uint16_t(1000 - win - loss), uint16_t(loss)};
}

}  // namespace valmo
