// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/position.h"

#include <cstring>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legal_move.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "io/conversation.h"
#include "search/records.h"

namespace valmo {

namespace {

constexpr const char* MOVES_ERROR = "WARNING ! moves error\n";
constexpr const char* FEN_ERROR = "WARNING ! fen error\n";

}  // namespace

bool apply_move_text(Bitboard& b, const char move_text[6], NoticeWriter notice) {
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
    write_notice(notice, MOVES_ERROR);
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
    write_notice(notice, MOVES_ERROR);
    return false;
  }
  MoveUndo undo;
  if (!play_if_legal(b, list, uint8_t(chosen), undo)) {  // it would leave the own king attacked
    write_notice(notice, MOVES_ERROR);
    return false;
  }
  return true;
}

void reset_game_keys(GameHistory& history) {
  for (unsigned i = 0; i < 1000; ++i) history.keys[i] = i;
}

void store_game_key(GameHistory& history, uint64_t key, uint8_t n) {
  history.keys[n] = key;
  history.last = n;
}

void set_position(Bitboard& board, GameHistory& history, const char* line, size_t length, NoticeWriter notice) {
  const bool fen_given = length >= 12 && std::memcmp(line, "position fen", 12) == 0;
  // The FEN starts after "position fen" and the one character that follows it.
  const char* text = !fen_given ? START_FEN : length > 13 ? line + 13 : "";
  const size_t text_length = !fen_given ? std::strlen(START_FEN) : length > 13 ? length - 13 : 0;

  // The FEN is read into a copy so that an unusable one leaves the board as it was.
  Bitboard candidate = board;
  if (!read_fen(candidate, text, text_length) || !make_position_usable(candidate)) {
    write_notice(notice, FEN_ERROR);
    return;
  }
  board = candidate;
  reset_game_keys(history);
  compute_hash_key(board);
  store_game_key(history, board.hash_key, 0);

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
    apply_move_text(board, move_text, notice);
    compute_hash_key(board);
    ++n;  // 8-bit: the 256th move's key goes to entry 0 again
    store_game_key(history, board.hash_key, n);
    p += 5;
  }
}

}  // namespace valmo
