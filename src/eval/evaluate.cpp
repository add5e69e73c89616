#include "eval/evaluate.h"

#include "board/attack_tables.h"
#include "board/bitops.h"
#include "board/types.h"
#include "eval/eval_tables.h"

namespace valmo {

namespace {

constexpr uint16_t ENDGAME_MATERIAL = 1800;  // an opponent at or below this selects the endgame tables

constexpr uint64_t bit(int s) { return uint64_t(1) << s; }

// Squares of a rook's file it can see up and down to the first piece, that piece included.
inline int rook_file_mobility(int s, uint64_t occupied, uint64_t own) {
  uint64_t up = ray_N[s];
  if (const uint64_t blockers = up & occupied) up ^= ray_N[bit_scan_forward(blockers)];
  uint64_t down = ray_S[s];
  if (const uint64_t blockers = down & occupied) down ^= ray_S[bit_scan_reverse(blockers)];
  return pop_count((up | down) & ~own);
}

}  // namespace

int32_t eval_positional(const Bitboard& b) {
  int32_t score = 0;
  const uint64_t white_king = b.white_piece[KING], black_king = b.black_piece[KING];
  // A board without one of the kings is never searched; it gets the positional score 0.
  if (!white_king || !black_king) return 0;
  const int wk = bit_scan_forward(white_king);
  const int bk = bit_scan_forward(black_king);
  const bool white_endgame = b.value_black_material <= ENDGAME_MATERIAL;
  const bool black_endgame = b.value_white_material <= ENDGAME_MATERIAL;
  const uint8_t* wn = b.white_name_from_coord;
  const uint8_t* bn = b.black_name_from_coord;

  // White king.
  if (white_endgame) {
    score += king_endgame_white[wk];
  } else {
    const uint64_t rooks = b.white_piece[ROOK];
    if ((rooks & (bit(G1) | bit(H1))) && (wk == F1 || wk == G1)) score -= 50;
    if ((rooks & (bit(A1) | bit(B1))) && (wk == B1 || wk == C1 || wk == D1)) score -= 50;
    // The shield squares are plain index sums: only a1 and h1 are exempt from the wrap.
    uint8_t shield = 0;
    if (wk != A1 && (wk + 7 > 63 || wn[wk + 7] != PAWN)) shield += 20;
    if (wk + 8 > 63 || wn[wk + 8] != PAWN) shield += 20;
    if (wk != H1 && (wk + 9 > 63 || wn[wk + 9] != PAWN)) shield += 20;
    score += king_middlegame_white[wk] - shield;
  }

  // Black king.
  if (black_endgame) {
    score -= king_endgame_black[bk];
  } else {
    const uint64_t rooks = b.black_piece[ROOK];
    if ((rooks & (bit(G8) | bit(H8))) && (bk == F8 || bk == G8)) score += 50;
    if ((rooks & (bit(A8) | bit(B8))) && (bk == B8 || bk == C8 || bk == D8)) score += 50;
    uint8_t shield = 0;
    if (bk != H8 && (bk - 7 < 0 || bn[bk - 7] != PAWN)) shield += 20;
    if (bk - 8 < 0 || bn[bk - 8] != PAWN) shield += 20;
    if (bk != A8 && (bk - 9 < 0 || bn[bk - 9] != PAWN)) shield += 20;
    score -= king_middlegame_black[bk] - shield;
  }

  const uint64_t white_pawns = b.white_piece[PAWN], black_pawns = b.black_piece[PAWN];
  uint8_t white_files[8] = {}, black_files[8] = {};

  // White pawns.
  const EvalTable& white_placement = white_endgame            ? pawn_endgame_white
                                     : (wk <= C1)             ? pawn_queenside_king_white
                                     : (wk == G1 || wk == H1) ? pawn_kingside_king_white
                                                              : pawn_centre_king_white;
  for (uint64_t set = white_pawns; set;) {
    const int s = pop_lowest(set);
    const int f = s & 7;
    score += white_placement[s];
    if (!(ray_N[s] & black_pawns)) {
      score += 10;
      int n = (f == 0 || f == 7) ? 1 : 0;
      if (f != 7 && !(ray_N[s + 1] & black_pawns)) { score += 10; ++n; }
      if (f != 0 && !(ray_N[s - 1] & black_pawns)) { score += 10; ++n; }
      if (n == 2) score += passed_pawn_white[s];
    }
    ++white_files[f];
  }

  // Black pawns.
  const EvalTable& black_placement = black_endgame            ? pawn_endgame_black
                                     : (bk >= A8 && bk <= C8) ? pawn_queenside_king_black
                                     : (bk == G8 || bk == H8) ? pawn_kingside_king_black
                                                              : pawn_centre_king_black;
  for (uint64_t set = black_pawns; set;) {
    const int s = pop_lowest(set);
    const int f = s & 7;
    score -= black_placement[s];
    if (!(ray_S[s] & white_pawns)) {
      score -= 10;
      int n = (f == 0 || f == 7) ? 1 : 0;
      if (f != 7 && !(ray_S[s + 1] & white_pawns)) { score -= 10; ++n; }
      if (f != 0 && !(ray_S[s - 1] & white_pawns)) { score -= 10; ++n; }
      if (n == 2) score -= passed_pawn_black[s];
    }
    ++black_files[f];
  }

  // Doubled pawns, once per file however many stand there.
  for (int f = 0; f < 8; ++f) {
    if (white_files[f] >= 2) score -= 10;
    if (black_files[f] >= 2) score += 10;
  }

  for (uint64_t set = b.white_piece[ROOK]; set;)
    score += rook_file_mobility(pop_lowest(set), b.all_piece, b.all_white_piece);
  for (uint64_t set = b.white_piece[BISHOP]; set;) score += bishop_white[pop_lowest(set)];
  for (uint64_t set = b.white_piece[KNIGHT]; set;) score += knight_white[pop_lowest(set)];
  for (uint64_t set = b.black_piece[ROOK]; set;)
    score -= rook_file_mobility(pop_lowest(set), b.all_piece, b.all_black_piece);
  for (uint64_t set = b.black_piece[BISHOP]; set;) score -= bishop_black[pop_lowest(set)];
  for (uint64_t set = b.black_piece[KNIGHT]; set;) score -= knight_black[pop_lowest(set)];
  return score;
}

}  // namespace valmo
