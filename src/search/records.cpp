// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "search/records.h"

#include <cstring>

namespace valmo {

SearchState search_state;
KeyHistory key_history;
PvLines pv_lines;
Move killer_1[MAX_PLY];
Move killer_2[MAX_PLY];

void reset_search_records() {
  std::memset(&search_state, 0, sizeof search_state);
  std::memset(&key_history, 0, sizeof key_history);
  std::memset(&pv_lines, 0, sizeof pv_lines);
  std::memset(killer_1, 0, sizeof killer_1);
  std::memset(killer_2, 0, sizeof killer_2);
}

}  // namespace valmo
