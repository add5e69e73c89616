// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Score tables of the static evaluation, indexed by square (0 = a1 ... 63 = h8). Each is
// written as a board seen from white's side, rank 8 on the top row, so it can be checked
// against a diagram. A black table is its white twin reflected top to bottom, except the
// bishop tables: white's bishop scores 10 on h5, h6 and h7, black's scores 0 on h4, h3, h2.
#pragma once

#include <array>
#include <cstdint>

namespace valmo {

namespace detail {

template <typename T>
constexpr std::array<T, 64> from_diagram(const std::array<T, 64>& rows) {
  std::array<T, 64> t{};
  for (int row = 0; row < 8; ++row)
    for (int file = 0; file < 8; ++file) t[(7 - row) * 8 + file] = rows[row * 8 + file];
  return t;
}

template <typename T>
constexpr std::array<T, 64> reflect(const std::array<T, 64>& white) {
  std::array<T, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = white[s ^ 56];
  return t;
}

}  // namespace detail

using EvalTable = std::array<int8_t, 64>;
using PassedTable = std::array<int16_t, 64>;

// The king in the endgame is drawn to the centre.
inline constexpr EvalTable king_endgame_white = detail::from_diagram<int8_t>({
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 1, 1, 1, 1, 1, 0,
    0, 1, 2, 2, 2, 2, 1, 0,
    0, 1, 2, 3, 3, 2, 1, 0,
    0, 1, 2, 3, 3, 2, 1, 0,
    0, 1, 2, 2, 2, 2, 1, 0,
    0, 1, 1, 1, 1, 1, 1, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
});

// In the middlegame the king stays on its first rank, away from the d-, e- and f-files.
inline constexpr EvalTable king_middlegame_white = detail::from_diagram<int8_t>({
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -20, -20, -20, -20, -20, -20, -20, -20,
    -15, -15, -15, -10, -10, -10, -15, -15,
     30,  30,  30,   0,   0,   0,  30,  30,
});

inline constexpr EvalTable pawn_endgame_white = detail::from_diagram<int8_t>({
     0,  0,  0,  0,  0,  0,  0,  0,
    50, 50, 50, 50, 50, 50, 50, 50,
    25, 25, 25, 25, 25, 25, 25, 25,
    20, 20, 20, 20, 20, 20, 20, 20,
    15, 15, 15, 15, 15, 15, 15, 15,
    10, 10, 10, 10, 10, 10, 10, 10,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
});

// Middlegame, king on a1, b1 or c1: the centre pawns and the far wing may advance.
inline constexpr EvalTable pawn_queenside_king_white = detail::from_diagram<int8_t>({
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0, 19, 19, 5, 5, 5,
    0, 0, 0, 18, 18, 4, 4, 4,
    0, 0, 0, 17, 17, 3, 3, 3,
    0, 0, 0, 16, 16, 2, 2, 2,
    0, 0, 0, 15, 15, 1, 1, 1,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
});

// Middlegame, king on g1 or h1.
inline constexpr EvalTable pawn_kingside_king_white = detail::from_diagram<int8_t>({
    0, 0, 0,  0,  0, 0, 0, 0,
    5, 5, 5, 19, 19, 0, 0, 0,
    4, 4, 4, 18, 18, 0, 0, 0,
    3, 3, 3, 17, 17, 0, 0, 0,
    2, 2, 2, 16, 16, 0, 0, 0,
    1, 1, 1, 15, 15, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
});

// Middlegame, king anywhere else: only d- and e-pawns on their third and fourth ranks gain.
inline constexpr EvalTable pawn_centre_king_white = detail::from_diagram<int8_t>({
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0, 16, 16, 0, 0, 0,
    0, 0, 0, 15, 15, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
});

inline constexpr PassedTable passed_pawn_white = detail::from_diagram<int16_t>({
      0,   0,   0,   0,   0,   0,   0,   0,
    100, 100, 100, 100, 100, 100, 100, 100,
     50,  50,  50,  50,  50,  50,  50,  50,
     40,  40,  40,  40,  40,  40,  40,  40,
     30,  30,  30,  30,  30,  30,  30,  30,
     20,  20,  20,  20,  20,  20,  20,  20,
      0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
});

inline constexpr EvalTable bishop_white = detail::from_diagram<int8_t>({
    11,  0,  0,  0,  0,  0,  0, 11,
     0, 13, 11, 11, 11, 11, 13, 10,
     0, 11, 12, 12, 12, 12, 11, 10,
     0, 12, 13, 14, 14, 13, 12, 10,
     0, 12, 13, 14, 14, 13, 12,  0,
     0, 11, 12, 12, 12, 12, 11,  0,
     0, 13, 11, 11, 11, 11, 13,  0,
    11,  0,  0,  0,  0,  0,  0, 11,
});

inline constexpr EvalTable knight_white = detail::from_diagram<int8_t>({
    11, 11, 11, 11, 11, 11, 11, 11,
    11, 12, 12, 12, 12, 12, 12, 11,
    11, 12, 13, 13, 13, 13, 12, 11,
    11, 12, 13, 14, 14, 13, 12, 11,
     0, 11, 12, 13, 13, 12, 11,  0,
     0, 11, 12, 12, 12, 12, 11,  0,
     0, 11, 11, 11, 11, 11, 11,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
});

// Not the reflection of bishop_white: its h-file scores 0 between the corners.
inline constexpr EvalTable bishop_black = detail::from_diagram<int8_t>({
    11,  0,  0,  0,  0,  0,  0, 11,
     0, 13, 11, 11, 11, 11, 13,  0,
     0, 11, 12, 12, 12, 12, 11,  0,
     0, 12, 13, 14, 14, 13, 12,  0,
     0, 12, 13, 14, 14, 13, 12,  0,
     0, 11, 12, 12, 12, 12, 11,  0,
     0, 13, 11, 11, 11, 11, 13,  0,
    11,  0,  0,  0,  0,  0,  0, 11,
});

inline constexpr EvalTable king_endgame_black = detail::reflect(king_endgame_white);
inline constexpr EvalTable king_middlegame_black = detail::reflect(king_middlegame_white);
inline constexpr EvalTable pawn_endgame_black = detail::reflect(pawn_endgame_white);
inline constexpr EvalTable pawn_queenside_king_black = detail::reflect(pawn_queenside_king_white);
inline constexpr EvalTable pawn_kingside_king_black = detail::reflect(pawn_kingside_king_white);
inline constexpr EvalTable pawn_centre_king_black = detail::reflect(pawn_centre_king_white);
inline constexpr PassedTable passed_pawn_black = detail::reflect(passed_pawn_white);
inline constexpr EvalTable knight_black = detail::reflect(knight_white);

}  // namespace valmo
