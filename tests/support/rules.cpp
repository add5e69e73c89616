// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "rules.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace valmo::testing::rules {

namespace {

// Generates, checks and plays chess moves on a plain board of 64 letters, and reads and writes
// FEN. Moves pass from pseudo_legal, which lists them by how the pieces move, to legal, which
// plays each with apply on a copy and keeps those that leave the mover's king unattacked. Move
// lists, play, outcome, key and perft all rest on legal. Since apply checks nothing itself, it
// must be given moves from the generator only. No state is kept between calls: each function works
// on the Position it is given.
constexpr char EMPTY = '.';

// Castling right indices, in FEN order.
constexpr int WHITE_KING_SIDE = 0, WHITE_QUEEN_SIDE = 1, BLACK_KING_SIDE = 2, BLACK_QUEEN_SIDE = 3;
// A letter's place in this text is its index in Position::castling, so the order must match the
// constants above; from_fen and castling_field both rely on it.
constexpr const char* CASTLING_LETTERS = "KQkq";

// Squares run from 0 to 63. Castling and en passant carry no flag here, because apply recognises
// them from the board and the distance moved.
struct Move {
  int from;
  int to;
  char promotion;  // 'q', 'r', 'b', 'n', or 0
};

int file_of(int sq) { return sq % 8; }
int rank_of(int sq) { return sq / 8; }
bool on_board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
// Callers test on_board first where a step could leave the board, because a bad file wraps
// silently: file 8 on rank 0 gives 8, which is a2.
int square(int file, int rank) { return file + 8 * rank; }

bool is_white_piece(char c) { return c != EMPTY && std::isupper(static_cast<unsigned char>(c)); }
bool is_black_piece(char c) { return c != EMPTY && std::islower(static_cast<unsigned char>(c)); }
bool belongs_to(char c, bool white) { return white ? is_white_piece(c) : is_black_piece(c); }
char kind(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char colored(char lower_kind, bool white) {
  return white ? static_cast<char>(std::toupper(static_cast<unsigned char>(lower_kind))) : lower_kind;
}

constexpr int KNIGHT_STEPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int KING_STEPS[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int ROOK_RAYS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BISHOP_RAYS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Whether a piece of the given colour attacks `sq` (the square's own occupant does not matter).
bool attacked(const Position& p, int sq, bool by_white) {
  const int f = file_of(sq), r = rank_of(sq);
  // A pawn attacks diagonally forward, so an attacking white pawn stands one rank below.
  const int pawn_rank = by_white ? r - 1 : r + 1;
  for (int df : {-1, 1})
    if (on_board(f + df, pawn_rank) && p.squares[square(f + df, pawn_rank)] == colored('p', by_white)) return true;
  // Knight and king steps are symmetric, so an attacker stands where the same step from sq lands.
  // Pawns are not, hence the reversed rank above.
  for (const auto& s : KNIGHT_STEPS)
    if (on_board(f + s[0], r + s[1]) && p.squares[square(f + s[0], r + s[1])] == colored('n', by_white)) return true;
  for (const auto& s : KING_STEPS)
    if (on_board(f + s[0], r + s[1]) && p.squares[square(f + s[0], r + s[1])] == colored('k', by_white)) return true;
  auto ray_hits = [&](const int (*rays)[2], char slider) {
    for (int i = 0; i < 4; ++i) {
      for (int nf = f + rays[i][0], nr = r + rays[i][1]; on_board(nf, nr); nf += rays[i][0], nr += rays[i][1]) {
        const char c = p.squares[square(nf, nr)];
        // Here continue moves one square further along the ray. The first occupied square settles
        // the ray, since a slider cannot attack past it.
        if (c == EMPTY) continue;
        if (c == colored(slider, by_white) || c == colored('q', by_white)) return true;
        break;
      }
    }
    return false;
  };
  return ray_hits(ROOK_RAYS, 'r') || ray_hits(BISHOP_RAYS, 'b');
}

int king_square(const Position& p, bool white) {
  for (int sq = 0; sq < 64; ++sq)
    if (p.squares[sq] == colored('k', white)) return sq;
  return -1;
}

bool king_attacked(const Position& p, bool white) {
  const int k = king_square(p, white);
  return k >= 0 && attacked(p, k, !white);
}

// Called for both ends of a move, so a right goes when its rook leaves the corner and also when
// that rook is captured there. Clearing a right that is already gone changes nothing.
void clear_rights_touching(Position& p, int sq) {
  if (sq == square(0, 0)) p.castling[WHITE_QUEEN_SIDE] = false;
  if (sq == square(7, 0)) p.castling[WHITE_KING_SIDE] = false;
  if (sq == square(0, 7)) p.castling[BLACK_QUEEN_SIDE] = false;
  if (sq == square(7, 7)) p.castling[BLACK_KING_SIDE] = false;
}

// Plays a move from the generator, without any check of its legality.
void apply(Position& p, const Move& m) {
  const bool white = p.white_to_move;
  const char piece = p.squares[m.from];
  bool capture = p.squares[m.to] != EMPTY;
  // A pawn changes file only when it captures, so an empty target means en passant. For e5d6 the
  // captured pawn is on d5: the file of d6 with the rank of e5.
  if (kind(piece) == 'p' && file_of(m.from) != file_of(m.to) && p.squares[m.to] == EMPTY) {
    // En passant: the captured pawn stands beside the mover, on the mover's starting rank.
    p.squares[square(file_of(m.to), rank_of(m.from))] = EMPTY;
    capture = true;
  }
  p.squares[m.to] = m.promotion ? colored(m.promotion, white) : piece;
  p.squares[m.from] = EMPTY;
  // An ordinary king step changes the file by at most one, so a difference of two marks castling.
  // For e1g1 the rook goes from h1 to f1, for e1c1 from a1 to d1.
  if (kind(piece) == 'k' && std::abs(file_of(m.to) - file_of(m.from)) == 2) {
    const int rank = rank_of(m.from);
    const bool king_side = file_of(m.to) == 6;
    const int rook_from = square(king_side ? 7 : 0, rank), rook_to = square(king_side ? 5 : 3, rank);
    p.squares[rook_to] = p.squares[rook_from];
    p.squares[rook_from] = EMPTY;
  }
  if (kind(piece) == 'k') {
    p.castling[white ? WHITE_KING_SIDE : BLACK_KING_SIDE] = false;
    p.castling[white ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE] = false;
  }
  clear_rights_touching(p, m.from);
  clear_rights_touching(p, m.to);
  // Only a double step moves a pawn by 16: e2e4 goes from 12 to 28, and the mean, 20, is e3. Any
  // other move resets the field to -1, so the chance to capture lasts a single ply.
  p.en_passant = (kind(piece) == 'p' && std::abs(m.to - m.from) == 16) ? (m.from + m.to) / 2 : -1;
  p.halfmove_clock = (kind(piece) == 'p' || capture) ? 0 : p.halfmove_clock + 1;
  if (!white) ++p.fullmove_number;
  p.white_to_move = !white;
}

void add_pawn_move(std::vector<Move>& out, int from, int to, bool white) {
  if (rank_of(to) == (white ? 7 : 0)) {
    for (char promo : {'q', 'r', 'b', 'n'}) out.push_back({from, to, promo});
  } else {
    out.push_back({from, to, 0});
  }
}

// Every move of the side to move that obeys how its pieces move, whether or not it leaves its
// king in check. Castling is fully checked here, since its conditions go beyond the king's
// final square.
std::vector<Move> pseudo_legal(const Position& p) {
  std::vector<Move> out;
  const bool white = p.white_to_move;
  for (int from = 0; from < 64; ++from) {
    const char c = p.squares[from];
    if (!belongs_to(c, white)) continue;
    const int f = file_of(from), r = rank_of(from);
    switch (kind(c)) {
      case 'p': {
        const int dir = white ? 1 : -1;
        const int one = square(f, r + dir);  // never off the board: no pawn stands on a last rank
        if (p.squares[one] == EMPTY) {
          add_pawn_move(out, from, one, white);
          // This index can lie outside the board, but the next line tests the home rank first, so
          // squares[two] is read only when the index is valid.
          const int two = square(f, r + 2 * dir);
          if (r == (white ? 1 : 6) && p.squares[two] == EMPTY) out.push_back({from, two, 0});
        }
        for (int df : {-1, 1}) {
          if (!on_board(f + df, r + dir)) continue;
          const int to = square(f + df, r + dir);
          // An unset en_passant is -1 and can never equal a target square, so it needs no test of
          // its own.
          if (belongs_to(p.squares[to], !white) || to == p.en_passant) add_pawn_move(out, from, to, white);
        }
        break;
      }
      case 'n':
      case 'k': {
        const auto& steps = kind(c) == 'n' ? KNIGHT_STEPS : KING_STEPS;
        for (const auto& s : steps) {
          if (!on_board(f + s[0], r + s[1])) continue;
          const int to = square(f + s[0], r + s[1]);
          if (!belongs_to(p.squares[to], white)) out.push_back({from, to, 0});
        }
        break;
      }
      default: {
        const bool straight = kind(c) == 'r' || kind(c) == 'q';
        const bool diagonal = kind(c) == 'b' || kind(c) == 'q';
        for (int i = 0; i < 8; ++i) {
          const int* ray = i < 4 ? ROOK_RAYS[i] : BISHOP_RAYS[i - 4];
          if ((i < 4 && !straight) || (i >= 4 && !diagonal)) continue;
          for (int nf = f + ray[0], nr = r + ray[1]; on_board(nf, nr); nf += ray[0], nr += ray[1]) {
            const int to = square(nf, nr);
            // An own piece ends the ray before its square is added, an enemy piece just after, so
            // captures are included.
            if (belongs_to(p.squares[to], white)) break;
            out.push_back({from, to, 0});
            if (p.squares[to] != EMPTY) break;
          }
        }
        break;
      }
    }
  }
  // Castling: the right, king and rook on their home squares, the squares between them empty,
  // and the king not in check on its start, passed-over or final square.
  const int rank = white ? 0 : 7;
  const int e = square(4, rank);
  const char king = colored('k', white), rook = colored('r', white);
  if (p.squares[e] == king && !attacked(p, e, !white)) {
    if (p.castling[white ? WHITE_KING_SIDE : BLACK_KING_SIDE] && p.squares[square(7, rank)] == rook &&
        p.squares[square(5, rank)] == EMPTY && p.squares[square(6, rank)] == EMPTY &&
        !attacked(p, square(5, rank), !white) && !attacked(p, square(6, rank), !white))
      out.push_back({e, square(6, rank), 0});
    // The square on the b-file must be empty for the rook to pass, but it may be attacked, since
    // the king crosses only the d-file and c-file squares.
    if (p.castling[white ? WHITE_QUEEN_SIDE : BLACK_QUEEN_SIDE] && p.squares[square(0, rank)] == rook &&
        p.squares[square(1, rank)] == EMPTY && p.squares[square(2, rank)] == EMPTY &&
        p.squares[square(3, rank)] == EMPTY && !attacked(p, square(3, rank), !white) &&
        !attacked(p, square(2, rank), !white))
      out.push_back({e, square(2, rank), 0});
  }
  return out;
}

std::vector<Move> legal(const Position& p) {
  std::vector<Move> out;
  for (const Move& m : pseudo_legal(p)) {
    // Trying the move on a copy handles pins, check evasions and en passant captures that open a
    // line to the king, without special cases. The test below asks about p's side because apply
    // has already switched the side in next.
    Position next = p;
    apply(next, m);
    if (!king_attacked(next, p.white_to_move)) out.push_back(m);
  }
  return out;
}

std::string square_name(int sq) { return {static_cast<char>('a' + file_of(sq)), static_cast<char>('1' + rank_of(sq))}; }

std::string to_uci(const Move& m) {
  std::string s = square_name(m.from) + square_name(m.to);
  if (m.promotion) s += m.promotion;
  return s;
}

// At most nine digits are accepted, so the largest value is 999999999, which fits a 32-bit int and
// cannot make std::stoi throw. Signs fail the digit test.
std::optional<int> parse_counter(const std::string& s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return std::stoi(s);
}

std::string placement(const Position& p) {
  std::string s;
  for (int r = 7; r >= 0; --r) {
    int gap = 0;
    for (int f = 0; f < 8; ++f) {
      const char c = p.squares[square(f, r)];
      if (c == EMPTY) {
        ++gap;
        continue;
      }
      // A rank has at most eight empty squares, so one digit holds the gap. A rank with a lone
      // white pawn on the e-file gives 4P3.
      if (gap) s += static_cast<char>('0' + gap);
      gap = 0;
      s += c;
    }
    if (gap) s += static_cast<char>('0' + gap);
    if (r) s += '/';
  }
  return s;
}

std::string castling_field(const Position& p) {
  std::string s;
  for (int i = 0; i < 4; ++i)
    if (p.castling[i]) s += CASTLING_LETTERS[i];
  return s.empty() ? "-" : s;
}

}  // namespace

std::optional<Position> Position::from_fen(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  if (fields.size() < 4 || fields.size() > 6) return std::nullopt;

  Position p;
  p.squares.fill(EMPTY);
  int rank = 7, file = 0;
  for (char c : fields[0]) {
    if (c == '/') {
      // A rank must fill exactly eight files before its slash, and an eighth slash is refused.
      if (file != 8 || rank == 0) return std::nullopt;
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return std::nullopt;
    } else if (std::string("PNBRQKpnbrqk").find(c) != std::string::npos) {
      // Without this test a ninth piece would spill onto the a-file of the rank above, or past the
      // end of the array on the top rank.
      if (file >= 8) return std::nullopt;
      p.squares[square(file++, rank)] = c;
    } else {
      return std::nullopt;
    }
  }
  if (rank != 0 || file != 8) return std::nullopt;

  if (fields[1] != "w" && fields[1] != "b") return std::nullopt;
  p.white_to_move = fields[1] == "w";

  if (fields[2] != "-") {
    for (char c : fields[2]) {
      const char* at = std::char_traits<char>::find(CASTLING_LETTERS, 4, c);
      // The letters may come in any order but not twice. Rights are not compared with the board
      // here; pseudo_legal looks for the king and rook itself.
      if (!at || p.castling[at - CASTLING_LETTERS]) return std::nullopt;
      p.castling[at - CASTLING_LETTERS] = true;
    }
  }

  if (fields[3] != "-") {
    const std::string& e = fields[3];
    const char ep_rank = p.white_to_move ? '6' : '3';
    if (e.size() != 2 || e[0] < 'a' || e[0] > 'h' || e[1] != ep_rank) return std::nullopt;
    // With Black to move and the field e3, sq is 20, ahead is 28 (e4) and origin is 12 (e2).
    const int sq = square(e[0] - 'a', e[1] - '1');
    const int ahead = p.white_to_move ? sq - 8 : sq + 8;   // where the double-stepped pawn stands
    const int origin = p.white_to_move ? sq + 8 : sq - 8;  // where it came from
    // The passed-over square and the starting square must also be empty, as they are right after a
    // double step. If not, en_passant stays -1 and the FEN is still accepted.
    if (p.squares[ahead] == colored('p', !p.white_to_move) && p.squares[sq] == EMPTY && p.squares[origin] == EMPTY)
      p.en_passant = sq;
  }

  if (fields.size() > 4) {
    const auto half = parse_counter(fields[4]);
    if (!half) return std::nullopt;
    p.halfmove_clock = *half;
  }
  if (fields.size() > 5) {
    const auto full = parse_counter(fields[5]);
    if (!full) return std::nullopt;
    p.fullmove_number = *full;
  }

  int white_kings = 0, black_kings = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const char c = p.squares[sq];
    white_kings += c == 'K';
    black_kings += c == 'k';
    // The generator depends on this: a white pawn on the top rank would have its forward square
    // outside the array.
    if (kind(c) == 'p' && (rank_of(sq) == 0 || rank_of(sq) == 7)) return std::nullopt;
  }
  if (white_kings != 1 || black_kings != 1) return std::nullopt;
  if (king_attacked(p, !p.white_to_move)) return std::nullopt;
  return p;
}

Position Position::start() { return *from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"); }

std::vector<std::string> legal_moves(const Position& pos) {
  std::vector<std::string> out;
  for (const Move& m : legal(pos)) out.push_back(to_uci(m));
  return out;
}

// Whole texts are compared, so "e7e8" without its promotion letter is not legal, and neither is
// "e7e8Q".
bool is_legal(const Position& pos, const std::string& uci) {
  for (const Move& m : legal(pos))
    if (to_uci(m) == uci) return true;
  return false;
}

bool play(Position& pos, const std::string& uci) {
  for (const Move& m : legal(pos)) {
    if (to_uci(m) == uci) {
      apply(pos, m);
      return true;
    }
  }
  return false;
}

bool in_check(const Position& pos) { return king_attacked(pos, pos.white_to_move); }

Outcome outcome(const Position& pos) {
  if (!legal(pos).empty()) return Outcome::Ongoing;
  return in_check(pos) ? Outcome::Checkmate : Outcome::Stalemate;
}

std::string fen(const Position& pos) {
  return placement(pos) + (pos.white_to_move ? " w " : " b ") + castling_field(pos) + ' ' +
         (pos.en_passant >= 0 ? square_name(pos.en_passant) : "-") + ' ' + std::to_string(pos.halfmove_clock) + ' ' +
         std::to_string(pos.fullmove_number);
}

std::string key(const Position& pos) {
  bool en_passant_capture = false;
  if (pos.en_passant >= 0) {
    // The capture must be legal, not merely within a pawn's reach: if the only pawn that could
    // take is pinned against it, the field stays "-" and the key equals that of the same position
    // without the square. The pawn test leaves out other pieces that move there.
    for (const Move& m : legal(pos))
      if (m.to == pos.en_passant && kind(pos.squares[m.from]) == 'p') en_passant_capture = true;
  }
  return placement(pos) + (pos.white_to_move ? " w " : " b ") + castling_field(pos) + ' ' +
         (en_passant_capture ? square_name(pos.en_passant) : "-");
}

uint64_t perft(const Position& pos, int depth) {
  if (depth <= 0) return 1;
  const std::vector<Move> moves = legal(pos);
  // Each legal move is one leaf at depth 1, so the last ply is counted without being played. From
  // the start position depth 1 gives 20, and depth 2 adds up twenty such counts to 400.
  if (depth == 1) return moves.size();
  uint64_t total = 0;
  for (const Move& m : moves) {
    Position next = pos;
    apply(next, m);
    total += perft(next, depth - 1);
  }
  return total;
}

}  // namespace valmo::testing::rules
