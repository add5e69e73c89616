// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-perft DEPTH [FEN]: counts the leaf positions of the legal move tree with the engine's
// own FEN reader, generators, make/unmake and legality test, one line per root move.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/move_text.h"
#include "board/side_traits.h"
#include "io/output.h"
#include "board/fen.h"

namespace {

using namespace valmo;

// Leaf count of the legal tree below the board; at the root each legal move's count is printed.
// The legality of a move is told without playing it wherever the node's checks and pins allow;
// on the last ply below the root the legal entries of the list are counted without being played.
template <Side S, bool Root = false>
uint64_t perft(Bitboard& b, int depth) {
  constexpr Side O = opposite(S);
  MoveList list;
  generate_captures<S>(list, b);
  generate_quiet<S>(list, b);
  const LegalityTest<S> legality(b);
  if (!Root && depth == 1) return legality.legal_count(b, list);
  uint64_t total = 0;
  MoveUndo undo;
  for (unsigned i = 0; i < list.move_count; ++i) {
    const Move m = list.moves[i];
    if (!legality.settles(m) && !legality.legal(b, m)) continue;
    make_move<S>(b, m, undo);
    const uint64_t n = depth > 1 ? perft<O>(b, depth - 1) : 1;
    total += n;
    if constexpr (Root) {
      TextLine line;
      append_move(line, m).text(": ").unsigned_number(n).text("\n").write();
    }
    unmake_move<S>(b, m, undo);
  }
  return total;
}

int usage() {
  std::fputs("usage: valmo-perft DEPTH [FEN]   (DEPTH 1 to 20; FEN defaults to the start position)\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  char* end = nullptr;
  errno = 0;
  const long depth = std::strtol(argv[1], &end, 10);
  if (errno || *end || end == argv[1] || depth < 1 || depth > 20) return usage();
  std::string fen;
  for (int i = 2; i < argc; ++i) {
    if (!fen.empty()) fen += ' ';
    fen += argv[i];
  }
  const std::string line = fen.empty() ? std::string(START_FEN) : fen;

  Bitboard board;
  clear_board(board);
  if (!read_fen(board, line.c_str(), line.size()) || !make_position_usable(board)) return usage();

  const uint64_t total = board.colour_move ? perft<WHITE, true>(board, int(depth)) : perft<BLACK, true>(board, int(depth));
  TextLine().text("\nNodes searched: ").unsigned_number(total).text("\n").write();
  return 0;
}
