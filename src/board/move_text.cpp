// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "board/move_text.h"

namespace valmo {

TextLine& append_move_squares(TextLine& out, Move m) {
  const unsigned from = move_from(m), to = move_to(m);
  // The low three bits of a square are its file, the bits above them its rank: 12 gives 4 and 1,
  // printed "e2".
  const char squares[4] = {char('a' + (from & 7)), char('1' + (from >> 3)), char('a' + (to & 7)),
                           char('1' + (to >> 3))};
  return out.text(squares, 4);
}

TextLine& append_move(TextLine& out, Move m) {
  append_move_squares(out, m);
  const unsigned kind = move_kind(m);
  if (is_promotion(kind)) {
    static constexpr char letters[] = "xpnbrqk";
    const unsigned type = promoted_type(kind);
    // Type 7 would pick the string's terminating zero and a larger one would read past the array;
    // both print a space.
    const char letter = type < 7 ? letters[type] : ' ';
    out.text(&letter, 1);
  }
  return out;
}

}  // namespace valmo
