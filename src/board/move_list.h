// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The move list of one node: generated moves with their ordering scores.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace valmo {

struct MoveList {
  Move moves[256];
  int32_t scores[256];
  uint8_t capture_count;  // entries written by capture generation
  uint8_t move_count;     // entries in the list
};

}  // namespace valmo
