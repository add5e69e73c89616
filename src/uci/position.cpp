// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/position.h"

#include <cstring>

#include "board/attacks.h"
#include "board/bitops.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "search/io.h"
#include "search/records.h"

namespace valmo {

const char* const START_FEN_COMMAND = "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ";

namespace {

constexpr size_t FEN_START = 13;      // the character after "position fen "
constexpr size_t FEN_READ_LIMIT = 256;  // the reader's index is 8-bit

constexpr const char* MOVES_ERROR = "WARNING ! moves error\n";
constexpr const char* FEN_ERROR = "WARNING ! fen error\n";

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
  size_t i = FEN_START;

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

bool apply_move_text(Bitboard& b, const char move_text[6]) {
  const int files[2] = {file_index(move_text[1]), file_index(move_text[3])};
  const int ranks[2] = {rank_index(move_text[2]), rank_index(move_text[4])};
  int offset = -1;
  switch (move_text[5]) {
    case 'q': case 0: offset = 0; break;
    case 'r': offset = 1; break;
    case 'b': offset = 2; break;
    case 'n': offset = 3; break;
    default: break;
  }
  if (files[0] < 0 || files[1] < 0 || ranks[0] < 0 || ranks[1] < 0 || offset < 0) {
    write_out(MOVES_ERROR);
    return false;
  }
  const unsigned origin = unsigned(ranks[0] * 8 + files[0]), destination = unsigned(ranks[1] * 8 + files[1]);

  MoveList list;
  generate_all(list, b);
  int found = -1;
  for (int i = 0; i < list.move_count; ++i)
    if (move_from(list.moves[i]) == origin && move_to(list.moves[i]) == destination) {
      found = i;
      break;
    }
  // The four promotions of one pawn to one square stand together as queen, rook, bishop,
  // knight, so the letter is an offset from the first of them; it must land on the same squares.
  const int chosen = found + offset;
  if (found < 0 || chosen >= list.move_count || move_from(list.moves[chosen]) != origin ||
      move_to(list.moves[chosen]) != destination) {
    write_out(MOVES_ERROR);
    return false;
  }
  const Move m = list.moves[chosen];
  MoveUndo undo;
  if (b.colour_move) {
    make_move<WHITE>(b, m, undo);
    if (white_king_attacked(b)) {  // a move that leaves the own king attacked is not played
      unmake_move<WHITE>(b, m, undo);
      write_out(MOVES_ERROR);
      return false;
    }
  } else {
    make_move<BLACK>(b, m, undo);
    if (black_king_attacked(b)) {
      unmake_move<BLACK>(b, m, undo);
      write_out(MOVES_ERROR);
      return false;
    }
  }
  return true;
}

void reset_game_keys() {
  for (unsigned i = 0; i < 1000; ++i) key_history.game_key[i] = i;
}

void store_game_key(uint64_t key, uint8_t n) {
  key_history.game_key[n] = key;
  key_history.game_key_last = n;
}

void set_position(Bitboard& board, const char* line, size_t length) {
  const bool fen_given = length >= 12 && std::memcmp(line, "position fen", 12) == 0;
  const char* text = fen_given ? line : START_FEN_COMMAND;
  const size_t text_length = fen_given ? length : std::strlen(START_FEN_COMMAND);

  // The FEN is read into a copy so that an unusable one leaves the board as it was.
  Bitboard candidate = board;
  if (!read_fen(candidate, text, text_length) || !make_position_usable(candidate)) {
    write_out(FEN_ERROR);
    return;
  }
  board = candidate;
  reset_game_keys();
  compute_hash_key(board);
  store_game_key(board.hash_key, 0);

  const char* moves = nullptr;
  for (size_t i = 0; i + 5 <= length; ++i)
    if (std::memcmp(line + i, "moves", 5) == 0) {
      moves = line + i;
      break;
    }
  if (!moves) return;

  // Moves are separated by exactly one blank: the step of 5 (6 after a promotion letter)
  // carries the reader from one move to the next.
  size_t p = size_t(moves - line) + 6;
  uint8_t n = 0;
  while (p + 3 < length) {
    char move_text[6] = {' ', line[p], line[p + 1], line[p + 2], line[p + 3], 0};
    if (p + 4 < length && line[p + 4] != ' ') {
      move_text[5] = line[p + 4];
      ++p;
    }
    apply_move_text(board, move_text);
    compute_hash_key(board);
    ++n;  // 8-bit: the 256th move's key goes to entry 0 again
    store_game_key(board.hash_key, n);
    p += 5;
  }
}

}  // namespace valmo
