// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "deepening/self_test.h"

#include <cstdio>

#include "board/types.h"
#include "io/conversation.h"
#include "io/output.h"

namespace valmo {

namespace {

// Compares two boards field by field, checks a few single values of a search, and sends one line
// of text per mismatch to the caller's NoticeWriter. The board comparison runs through two small
// templates that build the line, while the single checks call write_notice directly. No check
// returns a result or alters a board, so a caller can't branch on the outcome. The trace file
// functions share only the caller's FILE pointer, and opening starts by closing.
void notice(NoticeWriter writer, const TextLine& line) { writer(line.data(), line.size()); }

// Both values deduce the same T, so the two arguments must have exactly the same type. The line
// carries the message alone, not the differing values.
template <typename T>
void compare(NoticeWriter w, T expected, T actual, const char* message) {
  if (expected != actual) notice(w, TextLine().text(message).text("\n"));
}

// As compare, but the index follows the message directly, which tells apart the many lines one
// array can produce.
template <typename T>
void compare_indexed(NoticeWriter w, T expected, T actual, const char* message, int index) {
  if (expected != actual) notice(w, TextLine().text(message).number(index).text("\n"));
}

}  // namespace

// Doesn't stop at the first difference: one misplaced piece can give a line for its piece set, its
// square and the occupancy sets together.
void compare_boards(NoticeWriter w, const Bitboard& c, const Bitboard& b) {
  compare(w, c.all_piece, b.all_piece, "white test_all_piece != bitboard->all_piece");
  compare(w, c.all_white_piece, b.all_white_piece, "white test_all_white_piece != bitboard->all_white_piece");
  compare(w, c.all_black_piece, b.all_black_piece, "white test_all_black_piece != bitboard->all_black_piece");
  compare(w, c.colour_move, b.colour_move, "white test_colour_move != bitboard->colour_move");
  compare(w, c.taking_passage_yes, b.taking_passage_yes, "white test_taking_passage_yes != bitboard->taking_passage_yes");
  compare(w, c.taking_passage_x, b.taking_passage_x, "white test_taking_passage_x != bitboard->taking_passage_x");
  compare(w, c.taking_passage_y, b.taking_passage_y, "white test_taking_passage_y != bitboard->taking_passage_y");
  compare(w, c.castling_Q, b.castling_Q, "white test_castling_Q != bitboard->castling_Q");
  compare(w, c.castling_K, b.castling_K, "white test_castling_K != bitboard->castling_K");
  compare(w, c.castling_q, b.castling_q, "white test_castling_q != bitboard->castling_q");
  compare(w, c.castling_k, b.castling_k, "white test_castling_k != bitboard->castling_k");
  compare(w, c.hash_key, b.hash_key, "white test_hash_key !=  bitboard->hash_key");
  compare(w, c.value_white_material, b.value_white_material,
          "white test_value_white_material != bitboard->value_white_material");
  compare(w, c.value_black_material, b.value_black_material,
          "white test_value_black_material != bitboard->value_black_material");
  for (int n = 0; n < 7; ++n) {
    compare_indexed(w, c.white_piece[n], b.white_piece[n], "white test_white_piece[n] = bitboard->white_piece[n]", n);
    compare_indexed(w, c.black_piece[n], b.black_piece[n], "white test_black_piece[n] = bitboard->black_piece[n]", n);
  }
  for (int k = 0; k < 64; ++k) {
    compare_indexed(w, c.white_name_from_coord[k], b.white_name_from_coord[k],
                    "white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]", k);
    compare_indexed(w, c.black_name_from_coord[k], b.black_name_from_coord[k],
                    "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]", k);
  }
}

// The balance is white minus black: 3900 against 4000 must match -100. Both sides are cast first
// so that the difference is signed. Positional score plays no part.
void check_material(NoticeWriter w, const Bitboard& b, int32_t balance) {
  if (int32_t(b.value_white_material) - int32_t(b.value_black_material) != balance)
    write_notice(w, "ERROR test_eval != bitboard->eval(in Iterative_Deepening)\n");
}

void check_root_key(NoticeWriter w, const Bitboard& b, uint64_t root_key) {
  if (b.hash_key != root_key) write_notice(w, "\nERROR HESH Test_Deepening(in Iterative_Deepening) \n");
}

// The squares are tested separately, so a wrong move can give both lines.
void check_best_squares(NoticeWriter w, uint32_t best_move, uint8_t best_from, uint8_t best_to) {
  if (best_from != move_from(best_move)) write_notice(w, "ERROR from(in Iterative_Deepening)\n");
  if (best_to != move_to(best_move)) write_notice(w, "ERROR to(in Iterative_Deepening)\n");
}

// Tests nothing itself: the caller has already found the mismatch, and the flag only picks the
// text.
void report_value_mismatch(NoticeWriter w, bool white_to_move) {
  write_notice(w, white_to_move ? "ERROR white value \n" : "ERROR black value \n");
}

// The pointer must be null or an open file on entry, since it is closed first.
void open_trace_file(std::FILE*& file) {
  close_trace_file(file);
  file = std::fopen("_TEST_DEEPENING.txt", "a");  // a failure to open it is ignored
}

// The null test is needed because fclose does not accept null. Resetting the pointer makes a
// second close harmless.
void close_trace_file(std::FILE*& file) {
  if (file) std::fclose(file);
  file = nullptr;
}

}  // namespace valmo
