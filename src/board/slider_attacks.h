// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Rook and bishop attack sets by table lookup: the squares a slider on s reaches over the
// present pieces, each ray up to and including its nearest piece. The pieces on the slider's
// rays (the edge squares left out: a piece there blocks nothing further) are hashed into an
// index of the square's own part of one table: a 64-bit build multiplies that set by one
// factor and keeps the top bits of the product; a 32-bit build, which has no 64-bit
// multiplication, multiplies the two halves by two 32-bit factors and adds the products
// without carries (exclusive or). The two builds lay the table out differently and read the
// same sets from it.
#pragma once

#include <array>
#include <cstdint>

#include "board/attack_tables.h"

namespace valmo {

#if __SIZEOF_POINTER__ >= 8
#define VALMO_SLIDER_FACTOR_64 1
#endif

struct SliderKey {
  uint64_t mask;         // the rays without their last square
#ifdef VALMO_SLIDER_FACTOR_64
  uint64_t factor;
#else
  uint32_t low_factor;   // multiplies the low half of the masked set
  uint32_t high_factor;  // multiplies the high half
#endif
  uint32_t offset;       // where the square's part of the table starts
  uint32_t shift;        // the product's width less the number of mask squares
};

namespace detail {

// Found by a search over random sparse factors: for every set of pieces on the mask, sets
// with different attacks get different indices within the square's 2^(mask squares) entries.
#ifdef VALMO_SLIDER_FACTOR_64
using Factor = uint64_t;
constexpr Factor rook_factors[64] = {
    0x9080001184204004ULL, 0x00C01008A0004000ULL, 0x0500081100C12000ULL, 0x4700090084203000ULL,
    0x9200060068210410ULL, 0x0080020014000980ULL, 0x00801A0001005080ULL, 0x0900018021450002ULL,
    0x3000800220400480ULL, 0x2000400042201000ULL, 0x2201001020010940ULL, 0x8000801000800800ULL,
    0x09010008020C1100ULL, 0x0602001012000884ULL, 0x0441002402000100ULL, 0x0140800244802100ULL,
    0x9220608000C00090ULL, 0x0090054000C82000ULL, 0x0001010010406001ULL, 0x4801848018003000ULL,
    0x0404050010080100ULL, 0x0001010006040008ULL, 0x0900040048900621ULL, 0x000102000A81004CULL,
    0x1C0440008004208CULL, 0x1020100340042040ULL, 0x8D02002200348040ULL, 0x0000080080100080ULL,
    0x1084240080080280ULL, 0x14890C0080020080ULL, 0x0081284400223001ULL, 0x0100884600108114ULL,
    0x0002400020800880ULL, 0x0002814000802000ULL, 0x0020806000801004ULL, 0x800A002112004008ULL,
    0x02C2800400800803ULL, 0x0040800400800200ULL, 0x08408A2804000110ULL, 0x040280C582000104ULL,
    0x0080044460044004ULL, 0x6200A01000404001ULL, 0x0101002000450010ULL, 0x408A00C008120020ULL,
    0x0201002800110004ULL, 0x2002008084008002ULL, 0x0813000600110004ULL, 0x0801000040810002ULL,
    0xA001014024800500ULL, 0x02C0A08240090100ULL, 0x0C0A20001106C100ULL, 0x00A8000880100480ULL,
    0x200908020C008080ULL, 0x020200504804C200ULL, 0x01010042000C1100ULL, 0x000580010000D080ULL,
    0x0400209201048042ULL, 0x4A01015080400721ULL, 0x0702091020010045ULL, 0x0888100100082045ULL,
    0x0013001004080023ULL, 0xC022000425081002ULL, 0xC201000200008401ULL, 0xC0000510E4440082ULL,
};
constexpr Factor bishop_factors[64] = {
    0x0088A00C04420420ULL, 0x0002840902021000ULL, 0x0008008102002000ULL, 0x0114124200105200ULL,
    0x00051040400910C0ULL, 0x0042051008231410ULL, 0x00184C0444C01000ULL, 0x0000420050080400ULL,
    0x0000102018430442ULL, 0x1080200444104440ULL, 0x0003280805002000ULL, 0x000108060B480010ULL,
    0x0608011040800024ULL, 0x00020D1016500040ULL, 0x100904040C040601ULL, 0x0C04410900900400ULL,
    0x4108000C08081842ULL, 0x4402001010021088ULL, 0x101000080081A228ULL, 0x0008094882044040ULL,
    0x0084000081A00050ULL, 0x0001002210008401ULL, 0x0001002044022000ULL, 0x0600271100821000ULL,
    0x4108200040840104ULL, 0x1004A00042080B00ULL, 0x80910100100408A2ULL, 0x220500C00C004200ULL,
    0x08410040A4054000ULL, 0x0848060110C10088ULL, 0x10A4008704088C00ULL, 0x0423120001098980ULL,
    0x0041041002202000ULL, 0x0284100C11488104ULL, 0x2012034040240100ULL, 0xA020120080080080ULL,
    0x8802008400020160ULL, 0x0A05014200010500ULL, 0x0202020050040444ULL, 0x4304108028328410ULL,
    0x0204090C40101001ULL, 0x0182008420004404ULL, 0x0000082088013000ULL, 0x7000204200806800ULL,
    0x2033400811400202ULL, 0x0001100102000110ULL, 0x0345412602002400ULL, 0x0031240400810048ULL,
    0x014300D004200480ULL, 0x0202048601108000ULL, 0x0018305200901080ULL, 0x0880058105882002ULL,
    0x0008045082020000ULL, 0x1004303010012000ULL, 0x204002821C01000AULL, 0x0804108400408144ULL,
    0x0001008210030400ULL, 0x00001A0A12120611ULL, 0x0081008042080C00ULL, 0x1002002044840400ULL,
    0x2820040010020202ULL, 0x2008024052041101ULL, 0x8000206002888100ULL, 0x0028020400440100ULL,
};
#else
struct Factor { uint32_t low, high; };
constexpr Factor rook_factors[64] = {
    {0x01010080u, 0x48110064u}, {0x00404020u, 0x89140040u}, {0x00808010u, 0x402A0800u}, {0xC1002849u, 0x04841002u},
    {0x8E000402u, 0x8061100Du}, {0x01008422u, 0x01008C20u}, {0x01020001u, 0x00140242u}, {0x01020041u, 0x13900201u},
    {0x0C804025u, 0x80006008u}, {0x0100200Cu, 0x18400420u}, {0x01808070u, 0x00100280u}, {0xC0010021u, 0xC8481400u},
    {0xE8010007u, 0x08100800u}, {0x02148082u, 0x43020400u}, {0x00008002u, 0x40900108u}, {0x01038001u, 0x00004080u},
    {0x0C800840u, 0x22004028u}, {0x80100020u, 0x43600800u}, {0x00821410u, 0xA0001500u}, {0x04080110u, 0x80211100u},
    {0x20040404u, 0x82204008u}, {0x80000202u, 0x4450504Cu}, {0x00208602u, 0x09080500u}, {0x04001101u, 0x000A0084u},
    {0x08410052u, 0x008628A0u}, {0x80808212u, 0x00214840u}, {0x00005082u, 0x01C20020u}, {0x02881A02u, 0x00402014u},
    {0x00401101u, 0x23984004u}, {0x18101882u, 0x00080600u}, {0x0000A174u, 0xE0045208u}, {0x80C000C2u, 0x02410044u},
    {0x44028062u, 0x40402000u}, {0x10100120u, 0x014000E0u}, {0x00084071u, 0x09002000u}, {0x01018250u, 0x0500082Du},
    {0x30180006u, 0x60202100u}, {0x02000209u, 0x01000400u}, {0x11004092u, 0x00400140u}, {0x00000411u, 0x50040828u},
    {0x00400080u, 0x020A0100u}, {0x00842010u, 0x04404000u}, {0x20201002u, 0x00820800u}, {0x80424019u, 0x20101002u},
    {0x10029098u, 0x6101001Eu}, {0x0010A041u, 0x01200828u}, {0x80101C02u, 0x01030100u}, {0x80018021u, 0x80401010u},
    {0x00460820u, 0x10004020u}, {0x00041008u, 0x40600010u}, {0x00A00010u, 0x11A18180u}, {0x40228610u, 0x50380180u},
    {0x00408006u, 0x24002082u}, {0x80802004u, 0x20020900u}, {0x01208001u, 0x05220080u}, {0x10182341u, 0x00802E80u},
    {0x01015080u, 0x40210041u}, {0x0020C003u, 0x8614A141u}, {0x08004020u, 0x00090011u}, {0x200858C2u, 0x0004200Au},
    {0x0C280212u, 0x8004202Au}, {0x00001201u, 0x00090401u}, {0xA0468826u, 0x00012082u}, {0x24080865u, 0x00008023u},
};
constexpr Factor bishop_factors[64] = {
    {0x00221410u, 0x00404080u}, {0x10200444u, 0x0842C410u}, {0x90280809u, 0x00200140u}, {0x00020A02u, 0x40008682u},
    {0x00040420u, 0x04148000u}, {0x000CC820u, 0x10000040u}, {0x1C020A01u, 0x091D0101u}, {0x10004228u, 0x01082000u},
    {0x00304010u, 0x23014100u}, {0x20000801u, 0x086C8104u}, {0x00002484u, 0x00D21000u}, {0x0C121414u, 0x02280011u},
    {0x0F001212u, 0x12020000u}, {0x00C42088u, 0x06620080u}, {0x3A0004C2u, 0x0C200400u}, {0x6000008Cu, 0x808A4400u},
    {0x80408006u, 0x24040C22u}, {0x30040108u, 0x28083341u}, {0x14040242u, 0x00401198u}, {0x01643008u, 0x12006004u},
    {0x8090200Au, 0x00840040u}, {0x10102001u, 0x01A21412u}, {0x0093008Cu, 0x00880464u}, {0x40012006u, 0x22050400u},
    {0x10101800u, 0x15282298u}, {0x41082020u, 0x02828200u}, {0x00002203u, 0x84090200u}, {0x64040030u, 0x04050011u},
    {0x60848124u, 0x00114000u}, {0x08010040u, 0x22080180u}, {0x00008184u, 0x0C0C0220u}, {0x0002C901u, 0x08840090u},
    {0x04182055u, 0x20084804u}, {0x8882B410u, 0x58041000u}, {0x018040C8u, 0x08100020u}, {0x03990288u, 0x00008201u},
    {0x20080024u, 0x01004100u}, {0x00010041u, 0x01409104u}, {0x20104101u, 0x00021080u}, {0x44021241u, 0x000A0080u},
    {0x80240B21u, 0x35400840u}, {0x00040601u, 0x44100800u}, {0x01000C84u, 0x06380400u}, {0x4000802Au, 0x08210240u},
    {0x00093002u, 0x12228240u}, {0x02011290u, 0x00404080u}, {0x000A0A02u, 0x46200402u}, {0x0010A441u, 0x00488021u},
    {0x08094090u, 0x10084000u}, {0x000088C8u, 0x08440008u}, {0x20000063u, 0x04410800u}, {0x00440071u, 0x04090090u},
    {0x10080060u, 0x62442020u}, {0x1000A060u, 0x04092480u}, {0x1420A002u, 0x0318C134u}, {0xA0021005u, 0x01A04004u},
    {0x00A52288u, 0x01080B00u}, {0x00280425u, 0x08029000u}, {0x00400003u, 0x05E1100Cu}, {0xD0400080u, 0x2A420200u},
    {0x20000140u, 0x400A8200u}, {0x000280C0u, 0x1A0C0108u}, {0x12882002u, 0x04012422u}, {0x22080109u, 0x01A60080u},
};

#endif

constexpr uint64_t RANK_1 = 0xFFULL, RANK_8 = 0xFF00000000000000ULL;

constexpr uint64_t rook_mask(int s) {
  return (ray_N[s] & ~RANK_8) | (ray_S[s] & ~RANK_1) | (ray_E[s] & ~FILE_H) | (ray_W[s] & ~FILE_A);
}
constexpr uint64_t bishop_mask(int s) { return diagonal_rays[s] & ~(RANK_1 | RANK_8 | FILE_A | FILE_H); }

#ifdef VALMO_SLIDER_FACTOR_64
constexpr uint32_t PRODUCT_BITS = 64;
#else
constexpr uint32_t PRODUCT_BITS = 32;
#endif

constexpr int bits_in(uint64_t set) {
  int n = 0;
  for (; set; set &= set - 1) ++n;
  return n;
}

constexpr std::array<SliderKey, 64> make_keys(const Factor (&factors)[64], bool rook, uint32_t start) {
  std::array<SliderKey, 64> keys{};
  uint32_t offset = start;
  for (int s = 0; s < 64; ++s) {
    const uint64_t mask = rook ? rook_mask(s) : bishop_mask(s);
    const int n = bits_in(mask);
#ifdef VALMO_SLIDER_FACTOR_64
    keys[s] = {mask, factors[s], offset, uint32_t(64 - n)};
#else
    keys[s] = {mask, factors[s].low, factors[s].high, offset, uint32_t(32 - n)};
#endif
    offset += uint32_t(1) << n;
  }
  return keys;
}

}  // namespace detail

inline constexpr std::array<SliderKey, 64> rook_keys = detail::make_keys(detail::rook_factors, true, 0);
inline constexpr std::array<SliderKey, 64> bishop_keys =
    detail::make_keys(detail::bishop_factors, false, rook_keys[63].offset + (uint32_t(1) << (detail::PRODUCT_BITS - rook_keys[63].shift)));
inline constexpr uint32_t SLIDER_TABLE_SIZE = bishop_keys[63].offset + (uint32_t(1) << (detail::PRODUCT_BITS - bishop_keys[63].shift));
static_assert(SLIDER_TABLE_SIZE == 102400 + 5248);

// Filled before main from the rays; read-only afterwards.
extern uint64_t slider_attack_table[SLIDER_TABLE_SIZE];

inline uint32_t slider_index(const SliderKey& key, uint64_t occupied) {
  const uint64_t set = occupied & key.mask;
#ifdef VALMO_SLIDER_FACTOR_64
  return key.offset + uint32_t((set * key.factor) >> key.shift);
#else
  return key.offset + ((uint32_t(set) * key.low_factor ^ uint32_t(set >> 32) * key.high_factor) >> key.shift);
#endif
}

inline uint64_t rook_attacks(int s, uint64_t occupied) { return slider_attack_table[slider_index(rook_keys[s], occupied)]; }
inline uint64_t bishop_attacks(int s, uint64_t occupied) {
  return slider_attack_table[slider_index(bishop_keys[s], occupied)];
}

}  // namespace valmo
