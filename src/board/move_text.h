// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Moves as coordinate text ("e2e4", "e7e8q"), the way the protocol prints them.
#pragma once

#include "board/types.h"
#include "io/output.h"

namespace valmo {

// The four characters of the squares only.
TextLine& append_move_squares(TextLine& out, Move m);
// The squares and, after a promotion, the piece's letter.
TextLine& append_move(TextLine& out, Move m);

}  // namespace valmo
