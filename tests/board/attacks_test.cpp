// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Bit scans, the constant attack tables, and the king and castling-square attack tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/attack_tables.h"
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/bitops.h"
#include "board/slider_attacks.h"
#include "board_fixture.h"

namespace valmo {
namespace {

// Boards straight from the FEN reader, with no check of their sanity: the attack tests must
// answer for any placement, including ones the position command would refuse.
using testing::read_board;
using testing::square_of;

// The single-bit cases must give the same square from both scans. Bits 31 and 32 get a case each,
// since they sit on either side of the boundary between the halves.
TEST(BitScan, FindsLowestAndHighestBitAcrossBothHalves) {
  struct Case {
    uint64_t set;
    int forward, reverse;
  };
  // In 0x00F0000000000F00 the lowest set bit is 8 and the highest is 55, so each scan has to pass
  // over an empty stretch and the two answers lie in different halves.
  const Case cases[] = {
      {0x8000000000000000ULL, 63, 63}, {0x0000000100000000ULL, 32, 32}, {1, 0, 0},
      {0xFFFFFFFFFFFFFFFFULL, 0, 63},  {0x0000000080000000ULL, 31, 31}, {0x0000000100000001ULL, 0, 32},
      {0x00F0000000000F00ULL, 8, 55},  {0x8000000000000001ULL, 0, 63},  {0x00000001FFFFFFFEULL, 1, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bit_scan_forward(c.set), c.forward) << std::hex << c.set;
    EXPECT_EQ(bit_scan_reverse(c.set), c.reverse) << std::hex << c.set;
  }
  // Every pair of squares, so that a slip at the boundary of the two halves shows.
  for (int low = 0; low < 64; ++low)
    for (int high = low; high < 64; ++high) {
      // When low equals high the two terms are one bit, so the loops cover the 64 single squares
      // as well as the pairs, 2080 sets in all. ASSERT ends the test at the first wrong one
      // instead of printing a long run of failures.
      const uint64_t set = (uint64_t(1) << low) | (uint64_t(1) << high);
      ASSERT_EQ(bit_scan_forward(set), low) << low << " " << high;
      ASSERT_EQ(bit_scan_reverse(set), high) << low << " " << high;
    }
}

TEST(BitScan, EachSquareOfASetIsVisitedOnceInAscendingOrder) {
  // The empty set comes first: it must lead to no visit at all. The sets with one half full and
  // the other empty show a walk that skips or repeats a half.
  const uint64_t sets[] = {0,
                           1,
                           0x8000000000000000ULL,
                           0x0000000180000000ULL,
                           0xFFFFFFFFFFFFFFFFULL,
                           0x00000000FFFFFFFFULL,
                           0xFFFFFFFF00000000ULL,
                           0x8100000000000081ULL,
                           0x0123456789ABCDEFULL};
  for (const uint64_t set : sets) {
    std::vector<int> visited;
    for_each_square(set, [&](int s) { visited.push_back(s); });
    // The expected list is built by testing the squares from 0 up, without any bit scan. Comparing
    // whole vectors checks order and repeats as well as membership.
    std::vector<int> expected;
    for (int s = 0; s < 64; ++s)
      if (set & (uint64_t(1) << s)) expected.push_back(s);
    EXPECT_EQ(visited, expected) << std::hex << set;
  }
}

// Bit r of the result stands for rank r of the file, counted from 0. Both forms are held to the
// same pattern, so they must also agree with each other.
TEST(BitScan, BothFormsOfTheFileByteReadEveryPatternOfEveryFile) {
  // The other files full, empty or mixed, so that a bit leaking from a neighbouring file shows.
  const uint64_t surroundings[] = {0, 0xFFFFFFFFFFFFFFFFULL, 0x5A3C96E1F00F6699ULL};
  for (int file = 0; file < 8; ++file)
    for (uint32_t pattern = 0; pattern < 256; ++pattern)
      for (const uint64_t around : surroundings) {
        // The file's own eight bits are cleared first. Otherwise a full surrounding would leave
        // bits in the file that the pattern does not have.
        uint64_t set = around & ~(0x0101010101010101ULL << file);
        // Spreads the pattern up the file: with file 0 and pattern 0x81, squares 0 and 56 are set,
        // and the file byte must read 0x81 again.
        for (int rank = 0; rank < 8; ++rank)
          if (pattern & (1u << rank)) set |= uint64_t(1) << (8 * rank + file);
        ASSERT_EQ(file_bits_64(set, file), pattern) << "file " << file << std::hex << " set " << set;
        ASSERT_EQ(file_bits_32(set, file), pattern) << "file " << file << std::hex << " set " << set;
      }
}

// Hand-written entries, as a check that does not rest on the file and rank arithmetic of the next
// test. Squares run from a1 = 0 along the rank to h1 = 7, and on to h8 = 63.
TEST(AttackTables, KnownEntries) {
  struct Case {
    const char* table;
    const SquareTable& values;
    int square;
    uint64_t expected;
  };
  // A king on 0 reaches 1, 8 and 9, which is 0x302. Rays that start at the edge they point to are
  // empty, and a pawn on file a or h has one target: from 8 only 17, which is 0x20000.
  const Case cases[] = {
      {"king_attacks", king_attacks, 0, 0x302},
      {"knight_attacks", knight_attacks, 0, 0x20400},
      {"knight_attacks", knight_attacks, 27, 0x142200221400ULL},
      {"king_attacks", king_attacks, 27, 0x1C141C0000ULL},
      {"ray_N", ray_N, 0, 0x0101010101010100ULL},
      {"ray_NE", ray_NE, 0, 0x8040201008040200ULL},
      {"ray_W", ray_W, 7, 0x7F},
      {"ray_SW", ray_SW, 63, 0x0040201008040201ULL},
      {"ray_N", ray_N, 63, 0},
      {"ray_S", ray_S, 0, 0},
      {"ray_E", ray_E, 7, 0},
      {"ray_SE", ray_SE, 56, 0x0002040810204080ULL},
      {"ray_NW", ray_NW, 7, 0x0102040810204000ULL},
      {"white_pawn_attacks", white_pawn_attacks, 12, 0x280000},
      {"white_pawn_attacks", white_pawn_attacks, 8, 0x20000},
      {"white_pawn_attacks", white_pawn_attacks, 15, 0x400000},
      {"black_pawn_attacks", black_pawn_attacks, 52, 0x280000000000ULL},
      {"black_pawn_attacks", black_pawn_attacks, 55, 0x400000000000ULL},
      {"white_pawn_attacks", white_pawn_attacks, 0, 0},
      {"white_pawn_attacks", white_pawn_attacks, 60, 0},
      {"black_pawn_attacks", black_pawn_attacks, 4, 0},
      {"square_bit", square_bit, 63, 0x8000000000000000ULL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.values[c.square], c.expected) << c.table << "[" << c.square << "]";
}

// Every table entry against the rule it stands for, worked out from file and rank differences.
TEST(AttackTables, EveryEntryFollowsItsRule) {
  // All 4096 pairs of origin s and target t are tried, so a bit too many in an entry fails just as
  // a missing one does.
  for (int s = 0; s < 64; ++s) {
    const int sf = s & 7, sr = s >> 3;
    EXPECT_EQ(square_bit[s], uint64_t(1) << s);
    for (int t = 0; t < 64; ++t) {
      // Positive df points toward file h and positive dr toward rank 8. From 0 to 17 they are 1
      // and 2: a knight's move, and on none of the rays.
      const int df = (t & 7) - sf, dr = (t >> 3) - sr;
      const uint64_t bit = uint64_t(1) << t;
      auto has = [bit](const SquareTable& table, int sq) { return (table[sq] & bit) != 0; };
      // The expectations below do not name their squares; the trace adds the pair to whatever
      // failure they report.
      SCOPED_TRACE(::testing::Message() << "from " << s << " to " << t);
      EXPECT_EQ(has(ray_N, s), df == 0 && dr > 0);
      EXPECT_EQ(has(ray_S, s), df == 0 && dr < 0);
      EXPECT_EQ(has(ray_E, s), dr == 0 && df > 0);
      EXPECT_EQ(has(ray_W, s), dr == 0 && df < 0);
      // On a diagonal the sign of dr alone tells the two directions apart, and asking for it to be
      // nonzero also keeps the origin out of its own ray.
      EXPECT_EQ(has(ray_NE, s), df == dr && dr > 0);
      EXPECT_EQ(has(ray_NW, s), df == -dr && dr > 0);
      EXPECT_EQ(has(ray_SE, s), df == -dr && dr < 0);
      EXPECT_EQ(has(ray_SW, s), df == dr && dr < 0);
      const int adf = std::abs(df), adr = std::abs(dr);
      EXPECT_EQ(has(knight_attacks, s), (adf == 1 && adr == 2) || (adf == 2 && adr == 1));
      EXPECT_EQ(has(king_attacks, s), adf <= 1 && adr <= 1 && (adf | adr) != 0);
      // The pawn tables are empty for origins on the first and last rank, even where a diagonal
      // step would stay on the board. A white pawn entry for square 4 has no targets, though 11
      // and 13 lie on the board.
      const bool inner_rank = sr >= 1 && sr <= 6;
      EXPECT_EQ(has(white_pawn_attacks, s), inner_rank && adf == 1 && dr == 1);
      EXPECT_EQ(has(black_pawn_attacks, s), inner_rank && adf == 1 && dr == -1);
    }
  }
}

// The nearest blocker and the empty squares before it, the way the generators use the rays.
TEST(AttackTables, NearestBlockerAndEmptySquaresOfARay) {
  const uint64_t occupancy = square_bit[square_of("a4")] | square_bit[square_of("d1")];
  const int a1 = square_of("a1");
  // North and east rays run toward higher square numbers, so the lowest common bit is the nearest
  // piece. Both rays meet the occupancy here, so neither scan is given an empty set.
  const int north = bit_scan_forward(ray_N[a1] & occupancy);
  const int east = bit_scan_forward(ray_E[a1] & occupancy);
  EXPECT_EQ(north, square_of("a4"));
  EXPECT_EQ(east, square_of("d1"));
  // The blocker's ray is the tail of the first one, so XOR cuts it off: a2 to a8 without a5 to a8
  // leaves a2, a3 and a4. The last XOR takes out the blocker itself.
  EXPECT_EQ(ray_N[a1] ^ ray_N[north] ^ square_bit[north], square_bit[square_of("a2")] | square_bit[square_of("a3")]);
  EXPECT_EQ(ray_E[a1] ^ ray_E[east] ^ square_bit[east], square_bit[square_of("b1")] | square_bit[square_of("c1")]);

  // Downward rays take the highest bit: from h8 the nearest piece on the diagonal is d4, not a1.
  const uint64_t diagonal = square_bit[square_of("d4")] | square_bit[square_of("a1")];
  // d4 is square 27 and a1 is square 0, so the lowest bit would name the piece that lies behind
  // the nearer one.
  EXPECT_EQ(bit_scan_reverse(ray_SW[square_of("h8")] & diagonal), square_of("d4"));
}

// The looked-up slider attacks against a step-by-step walk over file and rank, for every
// square and every placement of pieces on the squares that can block it, each placement with
// pieces scattered over the rest of the board as well (they must change nothing).
TEST(SliderAttacks, EveryPlacementOfBlockersAgainstAWalk) {
  struct Step { int df, dr; };
  const Step line_steps[4] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}}, diagonal_steps[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  // The reference answer. It reads occupancy only and knows no colours, so the first piece met in
  // each direction counts as attacked whichever side it belongs to.
  auto walk = [](int s, uint64_t occupied, const Step (&steps)[4]) {
    uint64_t set = 0;
    for (const Step& st : steps)
      for (int f = (s & 7) + st.df, r = (s >> 3) + st.dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += st.df, r += st.dr) {
        // The square is added before it is tested for a piece; in the other order the blocker
        // would be left out of the set.
        set |= uint64_t(1) << (r * 8 + f);
        if (occupied & (uint64_t(1) << (r * 8 + f))) break;
      }
    return set;
  };
  // The start must not be zero, because the shifts and XORs below would then give zero for ever. A
  // fixed start also gives the same boards on each run.
  uint64_t scatter = 0x9E3779B97F4A7C15ULL;
  for (int s = 0; s < 64; ++s) {
    for (int rook = 0; rook < 2; ++rook) {
      const uint64_t mask = rook ? rook_keys[s].mask : bishop_keys[s].mask;
      // The slider's own square cannot block it, so it must not be part of the mask.
      EXPECT_EQ(mask & square_bit[s], 0u) << s;
      unsigned placements = 0, wrong = 0;
      uint64_t set = 0;
      do {
        // One xorshift step for each placement, so the pieces outside the mask keep changing while
        // the placements are counted through.
        scatter ^= scatter << 13, scatter ^= scatter >> 7, scatter ^= scatter << 17;
        // Scattered pieces go only outside the mask. If the mask lacked a square that can block, a
        // piece landing there would stop the walk but not the lookup, and the two would differ.
        const uint64_t occupied = set | (scatter & ~mask & ~square_bit[s]);
        const uint64_t got = rook ? rook_attacks(s, occupied) : bishop_attacks(s, occupied);
        // The count goes up only on a mismatch, and only the first for a square and piece is
        // reported, so a bad table does not flood the log.
        if (got != walk(s, occupied, rook ? line_steps : diagonal_steps) && wrong++ == 0)
          ADD_FAILURE() << (rook ? "rook" : "bishop") << " on " << s << " over " << std::hex << occupied;
        ++placements;
        // Steps to the next subset of the mask in ascending order. With mask 1010 in binary the
        // sets are 0000, 0010, 1000, 1010 and then 0000 again. Zero is both the first placement
        // and the end mark, which is why the loop tests at the bottom.
        set = (set - mask) & mask;
      } while (set);
      // A mask of n squares has 2 to the n subsets, 1024 for ten squares, so this confirms that
      // the stepping missed none.
      EXPECT_EQ(placements, 1u << pop_count(mask)) << s;
    }
  }
}

// The result is a piece type: 0 for no attacker, then pawn 1, knight 2, bishop 3, rook 4, queen 5,
// king 6. With several attackers the order of the search decides: lines, diagonals, knight, king,
// pawn.
TEST(KingAttacked, ReturnsTheTypeOfTheFirstAttackerFound) {
  struct Case {
    const char* what;
    const char* fen;
    int white_king, black_king;  // results of white_king_attacked and black_king_attacked
  };
  // Cases with two attackers fix that order. With a queen on a1 and a bishop on h4 both hitting
  // e1, the answer is 5, from the line, and not 3. Reordering the tests inside the functions would
  // change these results.
  const Case cases[] = {
      {"start position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, 0},
      {"rook on the open file", "4r2k/8/8/8/8/8/8/4K3 w - -", 4, 0},
      {"own pawn blocks the file", "4r2k/8/8/8/8/8/4P3/4K3 w - -", 0, 0},
      {"enemy knight blocks the file without attacking", "4r2k/8/8/8/8/8/4n3/4K3 w - -", 0, 0},
      {"own bishop blocks the rook", "4r2k/8/8/8/8/8/4b3/4K3 w - -", 0, 0},
      {"queen on the diagonal", "7k/8/8/8/7q/8/8/4K3 w - -", 5, 0},
      {"bishop on the diagonal", "7k/8/8/8/7b/8/8/4K3 w - -", 3, 0},
      {"rook on a diagonal does nothing", "7k/8/8/8/7r/8/8/4K3 w - -", 0, 0},
      {"bishop on a line does nothing", "4b2k/8/8/8/8/8/8/4K3 w - -", 0, 0},
      {"queen on the rank", "7k/8/8/8/8/8/8/q3K3 w - -", 5, 0},
      {"lines before diagonals", "7k/8/8/8/7b/8/8/q3K3 w - -", 5, 0},
      {"knight", "7k/8/8/8/8/3n4/8/4K3 w - -", 2, 0},
      {"diagonal before knight", "7k/8/8/8/7b/3n4/8/4K3 w - -", 3, 0},
      {"pawn on d2", "7k/8/8/8/8/8/3p4/4K3 w - -", 1, 0},
      {"pawn on f2", "7k/8/8/8/8/8/5p2/4K3 w - -", 1, 0},
      {"pawn in front", "7k/8/8/8/8/8/4p3/4K3 w - -", 0, 0},
      {"king next to the king before pawn", "8/8/8/8/8/8/3pk3/4K3 w - -", 6, 6},
      {"knight before pawn", "7k/8/8/8/8/3n4/3p4/4K3 w - -", 2, 0},
      {"knight before king", "8/8/8/8/8/3n4/4k3/4K3 w - -", 2, 6},
      {"no wrap from file a to file h", "7k/8/8/8/K6p/8/8/8 w - -", 0, 0},
      {"pawn on b5 attacks a4", "7k/8/8/1p6/K7/8/8/8 w - -", 1, 0},
      {"no wrap from file h to file a", "7k/8/p7/8/7K/8/8/8 w - -", 0, 0},
      {"no wrap for the black king on a5", "8/8/8/k7/8/7P/8/7K b - -", 0, 0},
      {"white pawn on g4 attacks h5", "8/8/8/7k/6P1/8/8/K7 b - -", 0, 1},
      {"no wrap for the black king on h5", "8/8/8/P6k/8/8/8/K7 b - -", 0, 0},
      // A king on the last rank has no square above it: the bytes after the square table
      // (here a castling right set to 1) must not be read as a pawn.
      {"white king on h8", "r3k2K/8/8/8/8/8/8/8 w q -", 0, 0},
      {"rook and knight on the black king", "4k3/8/3N4/8/8/8/8/4R2K b - -", 0, 4},
      {"white pawn on d7", "4k3/3P4/8/8/8/8/8/7K b - -", 0, 1},
      {"white pawn on e7", "4k3/4P3/8/8/8/8/8/7K b - -", 0, 0},
      {"white queen on the long diagonal", "7k/8/8/8/8/8/8/Q3K3 b - -", 0, 5},
      {"white bishop behind a black piece", "7k/6n1/8/8/8/8/8/B3K3 b - -", 0, 0},
  };
  for (const Case& c : cases) {
    // Both kings are tested on every board, whichever side the FEN has to move, so a case for one
    // king also checks that the other is not reported by mistake.
    const Bitboard b = read_board(c.fen);
    EXPECT_EQ(white_king_attacked(b), c.white_king) << c.what;
    EXPECT_EQ(black_king_attacked(b), c.black_king) << c.what;
  }
}

// The same piece codes and the same precedence as for the kings, here for a named square, which
// may be empty or hold a king.
TEST(SquareAttacked, CastlingSquaresOfBothFirstRanks) {
  struct Case {
    const char* what;
    const char* fen;
    const char* square;
    int expected;  // square_attacked_by_black on rank 1, square_attacked_by_white on rank 8
  };
  const Case cases[] = {
      {"nothing", "4k3/8/8/8/8/8/8/4K3 w - -", "f1", 0},
      {"rook on the file", "4kr2/8/8/8/8/8/8/4K3 w - -", "f1", 4},
      {"own pawn blocks the file", "4kr2/8/8/8/8/8/5P2/4K3 w - -", "f1", 0},
      {"black knight blocks the file without attacking", "4kr2/8/8/8/8/8/5n2/4K3 w - -", "f1", 0},
      {"rook along the rank from the west", "4k3/8/8/8/8/8/8/r3K3 w - -", "c1", 4},
      {"queen along the rank behind a knight", "4k3/8/8/8/8/8/8/4K1Nq w - -", "f1", 0},
      {"queen along the rank from the east", "4k3/8/8/8/8/8/8/4K2q w - -", "g1", 5},
      {"bishop on the up-left diagonal", "4k3/8/b7/8/8/8/8/4K3 w - -", "f1", 3},
      {"queen on the up-right diagonal", "4k3/8/8/8/7q/8/8/4K3 w - -", "e1", 5},
      {"knight", "4k3/8/8/8/8/1n6/8/4K3 w - -", "c1", 2},
      {"line before knight", "3rk3/8/8/8/8/2n5/8/4K3 w - -", "d1", 4},
      {"king", "8/8/8/8/8/8/3k4/7K w - -", "c1", 6},
      {"pawn on e2 attacks d1", "4k3/8/8/8/8/8/4p3/7K w - -", "d1", 1},
      {"pawn on e2 attacks f1", "4k3/8/8/8/8/8/4p3/7K w - -", "f1", 1},
      {"pawn on e2 does not attack e1", "4k3/8/8/8/8/8/4p3/7K w - -", "e1", 0},
      {"white rook on the file", "4k3/8/8/8/8/8/8/4KR2 b - -", "f8", 4},
      {"black pawn blocks the file", "4k3/5p2/8/8/8/8/8/4KR2 b - -", "f8", 0},
      {"white rook along the rank", "R3k3/8/8/8/8/8/8/4K3 b - -", "c8", 4},
      {"white bishop on the down-left diagonal", "4k3/8/8/8/8/B7/8/4K3 b - -", "f8", 3},
      {"white queen on the down-right diagonal", "4k3/8/7Q/8/8/8/8/4K3 b - -", "f8", 5},
      {"white knight", "4k3/2N5/8/8/8/8/8/4K3 b - -", "e8", 2},
      {"white king", "4k3/5K2/8/8/8/8/8/8 b - -", "g8", 6},
      {"white pawn on e7 attacks d8", "4k3/4P3/8/8/8/8/8/7K b - -", "d8", 1},
      {"white pawn on e7 attacks f8", "4k3/4P3/8/8/8/8/8/7K b - -", "f8", 1},
      {"white pawn on e7 does not attack e8", "4k3/4P3/8/8/8/8/8/7K b - -", "e8", 0},
  };
  for (const Case& c : cases) {
    const Bitboard b = read_board(c.fen);
    const int s = square_of(c.square);
    // Squares below 8 are on rank 1, where the attacker asked about is black; the other cases are
    // on rank 8 and ask about white. So f1, square 5, and f8, square 61, go to different
    // functions.
    const int got = s < 8 ? square_attacked_by_black(b, s) : square_attacked_by_white(b, s);
    EXPECT_EQ(got, c.expected) << c.what << " on " << c.square;
  }
}

TEST(CheckExtend, RaisesTheDepthOnlyWhenTheKingIsAttacked) {
  struct Case {
    const char* fen;
    bool white;           // which king the extension looks at
    // depth is the value passed in; preset is what depth_out already holds before the call.
    uint8_t depth, preset;
    uint8_t depth_out, in_check;
  };
  // With the king attacked, depth 5 comes out as 6. Without an attack depth_out is left alone: in
  // the second case it stays at its preset 9, although the depth passed in is 5.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4R2K b - -", false, 5, 5, 6, 1},
      {"4k3/8/8/8/8/8/8/3R3K b - -", false, 5, 9, 9, 0},
      {"4r2k/8/8/8/8/8/8/4K3 w - -", true, 7, 7, 8, 1},
      {"3r3k/8/8/8/8/8/8/4K3 w - -", true, 7, 3, 3, 0},
  };
  for (const Case& c : cases) {
    const Bitboard b = read_board(c.fen);
    // in_check starts at 7, which is neither answer, so the test shows that the call writes it in
    // both cases, 0 as well as 1.
    uint8_t depth_out = c.preset, in_check = 7;
    if (c.white) white_king_check_extend(b, c.depth, depth_out, in_check);
    else black_king_check_extend(b, c.depth, depth_out, in_check);
    EXPECT_EQ(depth_out, c.depth_out) << c.fen;
    EXPECT_EQ(in_check, c.in_check) << c.fen;
  }
}

}  // namespace
}  // namespace valmo
