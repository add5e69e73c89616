// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "board_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <vector>

#include "board/fen.h"

namespace valmo::testing {

Bitboard read_board(const std::string& fen) {
  Bitboard b;
  clear_board(b);
  // A refused text only marks the test as failed; the half-read board is still returned, so the
  // message carries the FEN to show which position broke.
  EXPECT_TRUE(read_fen(b, fen.c_str(), fen.size())) << fen;
  return b;
}

Bitboard board_from_fen(const std::string& fen) {
  Bitboard b = read_board(fen);
  compute_material(b);
  return b;
}

std::string mirror_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, passage, rest;
  in >> placement >> side >> castling >> passage;
  // Takes whatever follows the fourth field with its leading blank, such as " 0 1", which is why
  // the return line joins it on without a space of its own.
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::stringstream rows(placement);
  for (std::string r; std::getline(rows, r, '/');) ranks.push_back(r);
  // Whole ranks trade places while the files inside each stay as they are, so a piece on e2 lands
  // on e7, not d7.
  std::reverse(ranks.begin(), ranks.end());
  // Digits pass through toupper unchanged, so the empty-square counts survive: "4P3" becomes
  // "4p3".
  auto swap_case = [](std::string s) {
    for (char& c : s) c = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
    return s;
  };
  std::string flipped;
  for (size_t i = 0; i < ranks.size(); ++i) flipped += (i ? "/" : "") + swap_case(ranks[i]);
  // "KQkq" turns into "kqKQ", with the black letters first, so a reader of the mirrored text must
  // not depend on their order.
  if (castling != "-") castling = swap_case(castling);
  // The file letter stays and only the rank changes: "d6" becomes "d3".
  if (passage != "-") passage[1] = passage[1] == '3' ? '6' : '3';
  return flipped + " " + (side == "w" ? "b" : "w") + " " + castling + " " + passage + rest;
}

// Squares count from a1 = 0 along the ranks to h8 = 63, so "c6" gives 5 * 8 + 2 = 42. The name is
// not checked.
int square_of(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

std::string text_of(Move m) {
  // The low three bits of a square are its file and the bits above them its rank: 12 is file 4,
  // rank 1, written "e2".
  const unsigned f = move_from(m), t = move_to(m);
  std::string s{char('a' + (f & 7)), char('1' + (f >> 3)), char('a' + (t & 7)), char('1' + (t >> 3))};
  // The letters are indexed by piece type: 2 gives n and 5 gives q.
  if (is_promotion(move_kind(m))) s += "xpnbrqk"[promoted_type(move_kind(m))];
  return s;
}

// A new position needs WALK_POSITION_COUNT raised with it; a count larger than the list would
// compile and leave null pointers at the end.
const char* const WALK_POSITIONS[WALK_POSITION_COUNT] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
    "r3k2r/8/8/8/3pPp2/8/8/R3K2R b KQkq e3 0 1",
};

std::string differences(const Bitboard& a, const Bitboard& b, bool replayed) {
  std::ostringstream out;
  auto field = [&out](const std::string& name, auto x, auto y) {
    // The cast makes byte-sized fields print as numbers instead of characters.
    if (x != y) out << name << ": " << uint64_t(x) << " vs " << uint64_t(y) << "\n";
  };
  field("all_piece", a.all_piece, b.all_piece);
  field("all_white_piece", a.all_white_piece, b.all_white_piece);
  field("all_black_piece", a.all_black_piece, b.all_black_piece);
  for (int t = 0; t < 7; ++t) {
    field("white_piece[" + std::to_string(t) + "]", a.white_piece[t], b.white_piece[t]);
    field("black_piece[" + std::to_string(t) + "]", a.black_piece[t], b.black_piece[t]);
  }
  for (int s = 0; s < 64; ++s) {
    field("white_name_from_coord[" + std::to_string(s) + "]", a.white_name_from_coord[s], b.white_name_from_coord[s]);
    field("black_name_from_coord[" + std::to_string(s) + "]", a.black_name_from_coord[s], b.black_name_from_coord[s]);
  }
  field("colour_move", a.colour_move, b.colour_move);
  field("taking_passage_yes", a.taking_passage_yes, b.taking_passage_yes);
  // The flag itself was compared just above, so boards that disagree about having an en-passant
  // square are still reported; only stale coordinates are passed over.
  if (!(replayed && !a.taking_passage_yes && !b.taking_passage_yes)) {
    field("taking_passage_x", a.taking_passage_x, b.taking_passage_x);
    field("taking_passage_y", a.taking_passage_y, b.taking_passage_y);
  }
  field("castling_Q", a.castling_Q, b.castling_Q);
  field("castling_K", a.castling_K, b.castling_K);
  field("castling_q", a.castling_q, b.castling_q);
  field("castling_k", a.castling_k, b.castling_k);
  field("hash_key", a.hash_key, b.hash_key);
  if (!replayed) {
    field("value_white_material", a.value_white_material, b.value_white_material);
    field("value_black_material", a.value_black_material, b.value_black_material);
  }
  field("capture_targets_saved", a.capture_targets_saved, b.capture_targets_saved);
  return out.str();
}

void expect_same_board(const Bitboard& before, const Bitboard& after, const std::string& where) {
  // Copying the scratch value over makes that one field equal. `replayed` stays false, so material
  // and en-passant coordinates must match too.
  Bitboard compared = after;
  compared.capture_targets_saved = before.capture_targets_saved;
  EXPECT_EQ(differences(before, compared), "") << where;
}

}  // namespace valmo::testing
