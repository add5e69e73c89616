// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Constant attack tables indexed by square: single-square bits, the eight rays,
// knight, king and pawn attack sets. Computed at compile time from the rules of movement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace valmo {

using SquareTable = std::array<uint64_t, 64>;

namespace detail {

constexpr bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// Squares reached from s stepping (df, dr) repeatedly; the square itself is never part of its ray.
constexpr SquareTable make_ray(int df, int dr) {
  SquareTable t{};
  for (int s = 0; s < 64; ++s) {
    uint64_t set = 0;
    for (int f = (s & 7) + df, r = (s >> 3) + dr; on_board(f, r); f += df, r += dr) set |= uint64_t(1) << (r * 8 + f);
    t[s] = set;
  }
  return t;
}

struct Step { int df, dr; };

template <size_t N>
constexpr SquareTable make_jumps(const Step (&steps)[N]) {
  SquareTable t{};
  for (int s = 0; s < 64; ++s) {
    uint64_t set = 0;
    for (const Step& st : steps) {
      const int f = (s & 7) + st.df, r = (s >> 3) + st.dr;
      if (on_board(f, r)) set |= uint64_t(1) << (r * 8 + f);
    }
    t[s] = set;
  }
  return t;
}

constexpr Step knight_steps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step king_steps[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Pawns attack only from ranks 2 to 7; a pawn on the first or last rank attacks nothing.
constexpr SquareTable make_pawn_attacks(int dr) {
  SquareTable t{};
  for (int s = 8; s < 56; ++s) {
    uint64_t set = 0;
    const int f = s & 7, r = (s >> 3) + dr;
    if (f > 0) set |= uint64_t(1) << (r * 8 + f - 1);
    if (f < 7) set |= uint64_t(1) << (r * 8 + f + 1);
    t[s] = set;
  }
  return t;
}

constexpr SquareTable make_square_bits() {
  SquareTable t{};
  for (int s = 0; s < 64; ++s) t[s] = uint64_t(1) << s;
  return t;
}

}  // namespace detail

inline constexpr SquareTable square_bit = detail::make_square_bits();
inline constexpr SquareTable ray_N = detail::make_ray(0, 1);
inline constexpr SquareTable ray_S = detail::make_ray(0, -1);
inline constexpr SquareTable ray_E = detail::make_ray(1, 0);
inline constexpr SquareTable ray_W = detail::make_ray(-1, 0);
inline constexpr SquareTable ray_NE = detail::make_ray(1, 1);
inline constexpr SquareTable ray_NW = detail::make_ray(-1, 1);
inline constexpr SquareTable ray_SE = detail::make_ray(1, -1);
inline constexpr SquareTable ray_SW = detail::make_ray(-1, -1);
inline constexpr SquareTable knight_attacks = detail::make_jumps(detail::knight_steps);
inline constexpr SquareTable king_attacks = detail::make_jumps(detail::king_steps);
inline constexpr SquareTable white_pawn_attacks = detail::make_pawn_attacks(1);
inline constexpr SquareTable black_pawn_attacks = detail::make_pawn_attacks(-1);

namespace detail {
constexpr SquareTable union_of(const SquareTable& a, const SquareTable& b, const SquareTable& c, const SquareTable& d) {
  SquareTable t{};
  for (int s = 0; s < 64; ++s) t[s] = a[s] | b[s] | c[s] | d[s];
  return t;
}
}  // namespace detail

// The four file and rank rays of a square, and its four diagonal rays, each as one set.
inline constexpr SquareTable orthogonal_rays = detail::union_of(ray_N, ray_S, ray_E, ray_W);
inline constexpr SquareTable diagonal_rays = detail::union_of(ray_NE, ray_NW, ray_SE, ray_SW);

constexpr uint64_t FILE_A = 0x0101010101010101ULL;
constexpr uint64_t FILE_H = 0x8080808080808080ULL;

static_assert(king_attacks[0] == 0x302 && knight_attacks[0] == 0x20400);
static_assert(knight_attacks[27] == 0x142200221400ULL && king_attacks[27] == 0x1C141C0000ULL);
static_assert(ray_N[0] == 0x0101010101010100ULL && ray_NE[0] == 0x8040201008040200ULL);
static_assert(ray_W[7] == 0x7F && ray_SW[63] == 0x0040201008040201ULL && ray_N[63] == 0);
static_assert(white_pawn_attacks[12] == 0x280000 && white_pawn_attacks[8] == 0x20000);
static_assert(black_pawn_attacks[52] == 0x280000000000ULL && white_pawn_attacks[0] == 0);

// Ray directions. N, E, NE and NW grow towards higher squares, so their nearest
// blocker is the lowest set bit; the others grow downward and take the highest.
enum Direction : uint8_t { DIR_N, DIR_W, DIR_S, DIR_E, DIR_NE, DIR_NW, DIR_SW, DIR_SE };

template <Direction D>
constexpr const SquareTable& ray_table() {
  if constexpr (D == DIR_N) return ray_N;
  else if constexpr (D == DIR_W) return ray_W;
  else if constexpr (D == DIR_S) return ray_S;
  else if constexpr (D == DIR_E) return ray_E;
  else if constexpr (D == DIR_NE) return ray_NE;
  else if constexpr (D == DIR_NW) return ray_NW;
  else if constexpr (D == DIR_SW) return ray_SW;
  else return ray_SE;
}

template <Direction D>
constexpr bool ray_grows_upward() { return D == DIR_N || D == DIR_E || D == DIR_NE || D == DIR_NW; }

// The change of square index with each step along ray D.
template <Direction D>
constexpr int ray_step() {
  constexpr int steps[8] = {8, -1, -8, 1, 9, 7, -9, -7};
  return steps[D];
}

namespace detail {
// One step past the last square of each ray from s: where a walk along an unblocked ray stops.
// It may lie off the board (-9 to 72); it is compared with, never used as an index.
template <Direction D>
constexpr std::array<int8_t, 64> make_ray_ends() {
  std::array<int8_t, 64> t{};
  for (int s = 0; s < 64; ++s) {
    int length = 0;
    for (uint64_t set = ray_table<D>()[s]; set; set &= set - 1) ++length;
    t[s] = int8_t(s + ray_step<D>() * (length + 1));
  }
  return t;
}
template <Direction D> inline constexpr std::array<int8_t, 64> ray_ends = make_ray_ends<D>();
}  // namespace detail

template <Direction D>
constexpr const std::array<int8_t, 64>& ray_end() { return detail::ray_ends<D>; }

static_assert(ray_end<DIR_N>()[0] == 64 && ray_end<DIR_W>()[0] == -1 && ray_end<DIR_SW>()[63] == -9 &&
              ray_end<DIR_NE>()[63] == 72 && ray_end<DIR_E>()[3] == 8);

}  // namespace valmo
