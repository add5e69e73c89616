// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "board/fen.h"

#include <cstring>

#include "board/attacks.h"
#include "board/bitops.h"

namespace valmo {

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ";

namespace {

// The reader's index is 8-bit and counts from the start of the position command's line, whose
// FEN starts at its 14th character: at most 243 characters of a FEN are read.
constexpr size_t FEN_READ_LIMIT = 256 - 13;

int piece_of_letter(char c, bool& white) {
  static constexpr char letters[] = "pnbrqk";
  for (int i = 0; i < 6; ++i) {
    if (c == letters[i] - 'a' + 'A') { white = true; return i + 1; }
    if (c == letters[i]) { white = false; return i + 1; }
  }
  return 0;
}

}  // namespace

int file_index(char letter) { return letter >= 'a' && letter <= 'h' ? letter - 'a' : -1; }
int rank_index(char digit) { return digit >= '1' && digit <= '8' ? digit - '1' : -1; }

bool read_fen(Bitboard& b, const char* text, size_t length) {
  const size_t end = length < FEN_READ_LIMIT ? length : FEN_READ_LIMIT;
  auto at = [&](size_t i) -> char { return i < end ? text[i] : '\0'; };
  size_t i = 0;

  b.all_piece = b.all_white_piece = b.all_black_piece = 0;
  std::memset(b.white_piece, 0, sizeof b.white_piece);
  std::memset(b.black_piece, 0, sizeof b.black_piece);
  std::memset(b.white_name_from_coord, 0, sizeof b.white_name_from_coord);
  std::memset(b.black_name_from_coord, 0, sizeof b.black_name_from_coord);

  int rank = 0, file = 0;  // rank 0 is the eighth rank
  for (char c; (c = at(i)) != ' ' && c != '\0'; ++i) {
    bool white = false;
    if (c == '/') {
      ++rank;
      file = 0;
    } else if (const int type = piece_of_letter(c, white)) {
      if (file > 7 || rank > 7) return false;
      const int square = file - 8 * rank + 56;
      if (white) {
        b.all_white_piece |= square_bit[square];
        b.white_piece[type] |= square_bit[square];
        b.white_name_from_coord[square] = uint8_t(type);
      } else {
        b.all_black_piece |= square_bit[square];
        b.black_piece[type] |= square_bit[square];
        b.black_name_from_coord[square] = uint8_t(type);
      }
      ++file;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      ++file;
    }
    if (file > 64) file = 64;  // only whether a square lies beyond the rank matters
  }
  b.all_piece = b.all_white_piece | b.all_black_piece;

  while (at(i) == ' ') ++i;
  if (at(i) == 'w') b.colour_move = 1;
  else if (at(i) == 'b') b.colour_move = 0;

  b.castling_Q = b.castling_K = b.castling_q = b.castling_k = 0;
  i += 2;
  for (char c; (c = at(i)) != ' ' && c != '\0'; ++i) {
    if (c == 'K') b.castling_K = 1;
    else if (c == 'Q') b.castling_Q = 1;
    else if (c == 'k') b.castling_k = 1;
    else if (c == 'q') b.castling_q = 1;
  }

  while (at(i) == ' ') ++i;
  b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
  if (at(i) != '-' && at(i) != '\0') {
    b.taking_passage_yes = 1;
    b.taking_passage_x = uint8_t(file_index(at(i)));
    b.taking_passage_y = uint8_t(rank_index(at(i + 1)));
  }
  return true;
}

bool make_position_usable(Bitboard& b) {
  const uint64_t* sides[2] = {b.black_piece, b.white_piece};
  for (const uint64_t* pieces : sides) {
    if (pop_count(pieces[KING]) != 1) return false;
    if (pieces[PAWN] & 0xFF000000000000FFULL) return false;
    if (pop_count(pieces[PAWN]) > 8) return false;
  }
  if (pop_count(b.all_white_piece) > 16 || pop_count(b.all_black_piece) > 16) return false;
  // The side that has just moved may not stand in check: its king could be taken.
  if (b.colour_move ? black_king_attacked(b) : white_king_attacked(b)) return false;

  const bool white_king_home = b.white_name_from_coord[E1] == KING;
  const bool black_king_home = b.black_name_from_coord[E8] == KING;
  if (!white_king_home || b.white_name_from_coord[A1] != ROOK) b.castling_Q = 0;
  if (!white_king_home || b.white_name_from_coord[H1] != ROOK) b.castling_K = 0;
  if (!black_king_home || b.black_name_from_coord[A8] != ROOK) b.castling_q = 0;
  if (!black_king_home || b.black_name_from_coord[H8] != ROOK) b.castling_k = 0;

  if (b.taking_passage_yes) {
    // Usable only as the square a pawn of the side that just moved has passed over.
    const int x = b.taking_passage_x, y = b.taking_passage_y;
    bool usable = x < 8 && y < 8;
    if (usable) {
      const int passed = y * 8 + x;
      const int forward = b.colour_move ? -8 : 8;  // from the passed square to the pawn
      const uint8_t* mover = b.colour_move ? b.black_name_from_coord : b.white_name_from_coord;
      usable = y == (b.colour_move ? 5 : 2) && !(b.all_piece & square_bit[passed]) &&
               !(b.all_piece & square_bit[passed - forward]) && mover[passed + forward] == PAWN;
    }
    if (!usable) b.taking_passage_yes = b.taking_passage_x = b.taking_passage_y = 0;
  }
  return true;
}

}  // namespace valmo
