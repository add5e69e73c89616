// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "eval/evaluate.h"

#include <array>
#include <bit>
#include <cstdint>

#include "board/bitops.h"
#include "board/side_traits.h"
#include "board/types.h"
#include "eval/eval_tables.h"
#include "eval/pawn_structure.h"
#include "eval/rook_files.h"

namespace valmo {

namespace {

constexpr uint16_t ENDGAME_MATERIAL = 1800;  // an opponent at or below this selects the endgame tables

constexpr uint64_t bit(int s) { return uint64_t(1) << s; }

// The pawn shield of a king in the middlegame: three squares one rank ahead, found by plain
// index sums (so a king on the a- or h-file looks across the board edge), with a1 and h1 (a8
// and h8 for black) exempt from the square that would wrap. A square off the board counts as
// holding no pawn. Per king square: the shield squares on the board, and the king's middlegame
// table value less 20 for each square looked at, to which each of them holding an own pawn gives
// 20 back. The squares are consecutive, so they are read as three bits from the lowest of them
// (modulo 64: a black king on the first rank has it below a1, off the board).
struct Shield {
  std::array<uint64_t, 64> squares;
  std::array<uint8_t, 64> lowest;
  std::array<int8_t, 64> base;
};

constexpr Shield make_shield(bool white) {
  Shield t{};
  for (int k = 0; k < 64; ++k) {
    const int step = white ? 1 : -1;
    const int squares[3] = {k + 7 * step, k + 8 * step, k + 9 * step};
    const bool exempt[3] = {k == (white ? A1 : H8), false, k == (white ? H1 : A8)};
    t.base[k] = white ? king_middlegame_white[k] : king_middlegame_black[k];
    for (int i = 0; i < 3; ++i) {
      if (exempt[i]) continue;
      t.base[k] = int8_t(t.base[k] - 20);
      if (squares[i] >= 0 && squares[i] <= 63) t.squares[k] |= bit(squares[i]);
    }
    t.lowest[k] = uint8_t((white ? k + 7 : k - 9) & 63);
  }
  return t;
}

constexpr Shield white_shield = make_shield(true);
constexpr Shield black_shield = make_shield(false);

// A middlegame king shut in by its own rook: per king square, the squares where an own rook
// costs 50 (g1 and h1 for a king on f1 or g1, a1 and b1 for a king on b1, c1 or d1; the same
// on the eighth rank for black). They lie on the side's first rank, so each is kept as a set of
// the half of the board holding that rank (a1 to h4 for white, a5 to h8 for black), which a
// 32-bit build tests in one word.
constexpr std::array<uint32_t, 64> make_shut_in(bool white) {
  std::array<uint32_t, 64> t{};
  const int base = white ? 0 : 56, half = white ? 0 : 32;
  t[base + 5] = t[base + 6] = uint32_t((bit(base + 6) | bit(base + 7)) >> half);
  t[base + 1] = t[base + 2] = t[base + 3] = uint32_t((bit(base + 0) | bit(base + 1)) >> half);
  return t;
}
constexpr std::array<uint32_t, 64> white_shut_in = make_shut_in(true);
constexpr std::array<uint32_t, 64> black_shut_in = make_shut_in(false);

// A pawn placement table summed a rank at a time: for each of the ranks a pawn can stand on
// (2 to 7) and each pattern of occupied files, the sum of the table over those squares.
using RankSums = std::array<std::array<uint16_t, 256>, 6>;

constexpr RankSums make_rank_sums(const EvalTable& table) {
  RankSums t{};
  for (int r = 0; r < 6; ++r)
    for (int pattern = 0; pattern < 256; ++pattern) {
      int sum = 0;
      for (int f = 0; f < 8; ++f)
        if (pattern & (1 << f)) sum += table[(r + 1) * 8 + f];
      t[r][pattern] = uint16_t(sum);
    }
  return t;
}

constexpr RankSums white_placement_sums[4] = {make_rank_sums(pawn_endgame_white), make_rank_sums(pawn_queenside_king_white),
                                              make_rank_sums(pawn_kingside_king_white), make_rank_sums(pawn_centre_king_white)};
constexpr RankSums black_placement_sums[4] = {make_rank_sums(pawn_endgame_black), make_rank_sums(pawn_queenside_king_black),
                                              make_rank_sums(pawn_kingside_king_black), make_rank_sums(pawn_centre_king_black)};

// The ranks are read as the bytes of the set where it stands (the board is little-endian on every
// target), one load each, rather than cut out of the word with shifts.
static_assert(std::endian::native == std::endian::little);

inline int placement(const RankSums& sums, const uint64_t& pawns) {
  const uint8_t* ranks = reinterpret_cast<const uint8_t*>(&pawns);
  return sums[0][ranks[1]] + sums[1][ranks[2]] + sums[2][ranks[3]] + sums[3][ranks[4]] + sums[4][ranks[5]] +
         sums[5][ranks[6]];
}

// The placement table a middlegame king square selects, by address: the second with the king on
// a1, b1 or c1 (a8, b8, c8), the third on g1 or h1 (g8, h8), the fourth anywhere else. The first
// is the endgame table.
using ZoneTables = std::array<const RankSums*, 64>;

constexpr ZoneTables make_king_zones(const RankSums (&sums)[4], bool white) {
  ZoneTables t{};
  const int base = white ? 0 : 56;
  for (int k = 0; k < 64; ++k) t[k] = &sums[3];
  t[base + 0] = t[base + 1] = t[base + 2] = &sums[1];
  t[base + 6] = t[base + 7] = &sums[2];
  return t;
}
constexpr ZoneTables white_king_zone = make_king_zones(white_placement_sums, true);
constexpr ZoneTables black_king_zone = make_king_zones(black_placement_sums, false);

// 20 for each of a shield's three bits that is set.
constexpr std::array<uint8_t, 8> shield_points = {0, 20, 20, 40, 20, 40, 40, 60};

// What the own pawns on a shield's squares earn, the squares read from the lowest. A 32-bit build
// folds the two halves of the set into one word first (no two of the squares are 32 apart, so
// they do not meet) and turns that word.
inline int shield_pawn_points(uint64_t pawns_on_shield, unsigned lowest) {
#if __SIZEOF_POINTER__ >= 8
  return shield_points[std::rotr(pawns_on_shield, int(lowest)) & 7];
#else
  const uint32_t folded = uint32_t(pawns_on_shield) | uint32_t(pawns_on_shield >> 32);
  return shield_points[std::rotr(folded, int(lowest & 31)) & 7];
#endif
}

// What mirrors between the two kings' terms: the tables of the side and which half of the board
// holds its first rank (the shut-in squares are kept as a set of that half).
template <Side S> struct KingTables {
  static constexpr bool white = S == WHITE;
  static constexpr const EvalTable& endgame = white ? king_endgame_white : king_endgame_black;
  static constexpr const Shield& shield = white ? white_shield : black_shield;
  static constexpr const std::array<uint32_t, 64>& shut_in = white ? white_shut_in : black_shut_in;
  static constexpr int first_rank_half = white ? 0 : 32;  // a1 to h4, or a5 to h8
  static constexpr const RankSums& endgame_placement = white ? white_placement_sums[0] : black_placement_sums[0];
  static constexpr const ZoneTables& zone = white ? white_king_zone : black_king_zone;
};

// The king of side S on k, added to score from white's point of view: the endgame table once the
// opponent's material is down to ENDGAME_MATERIAL, otherwise the shut-in rook and the pawn shield.
// Sets table to the pawn placement table the king selects.
template <Side S>
inline void add_king_terms(const Bitboard& b, SquareIndex k, int32_t& score, const RankSums*& table) {
  using T = KingTables<S>;
  constexpr int32_t sign = S == WHITE ? 1 : -1;
  table = &T::endgame_placement;
  if (side_material<opposite(S)>(b) <= ENDGAME_MATERIAL) {
    score += sign * T::endgame[k];
    return;
  }
  if (uint32_t(side_pieces<S>(b)[ROOK] >> T::first_rank_half) & T::shut_in[k]) score -= sign * 50;
  score += sign * (T::shield.base[k] + shield_pawn_points(side_pieces<S>(b)[PAWN] & T::shield.squares[k], T::shield.lowest[k]));
  table = T::zone[k];
}

}  // namespace

int32_t eval_positional(const Bitboard& b) {
  const uint64_t white_king = b.white_piece[KING], black_king = b.black_piece[KING];
  // A board without one of the kings is never searched; it gets the positional score 0.
  if (!white_king || !black_king) return 0;
  const SquareIndex wk = index_of_lowest(white_king), bk = index_of_lowest(black_king);
  const uint64_t white_pawns = b.white_piece[PAWN], black_pawns = b.black_piece[PAWN];
  int32_t score = 0;

  // Each king, and the pawn placement table it selects.
  const RankSums *white_table, *black_table;
  add_king_terms<WHITE>(b, wk, score, white_table);
  add_king_terms<BLACK>(b, bk, score, black_table);

  // Pawn placement and structure.
  score += placement(*white_table, b.white_piece[PAWN]);
  score -= placement(*black_table, b.black_piece[PAWN]);
  score += pawn_structure_score(white_pawns, black_pawns);

  score += rook_files_score(b.white_piece[ROOK], b.black_piece[ROOK], b.all_white_piece, b.all_black_piece);
  for_each_index(b.white_piece[BISHOP], [&](SquareIndex s) { score += bishop_white[s]; });
  for_each_index(b.white_piece[KNIGHT], [&](SquareIndex s) { score += knight_white[s]; });
  for_each_index(b.black_piece[BISHOP], [&](SquareIndex s) { score -= bishop_black[s]; });
  for_each_index(b.black_piece[KNIGHT], [&](SquareIndex s) { score -= knight_black[s]; });
  return score;
}

}  // namespace valmo
