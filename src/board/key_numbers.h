// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The numbers the piece keys are drawn from. The engine has always drawn them from the sequence
// of an additive feedback generator with 31 words of state: seeded by the minimal-standard
// multiplicative recurrence, each new word the sum of the words 3 and 31 places back, the first
// 310 sums thrown away and each number the sum shifted right by one (0 to 2^31 - 1). Its own
// copy here gives every build the same keys, and so the same tree, whatever C library it links.
#pragma once

#include <cstdint>

namespace valmo {

// Starts the sequence anew from seed; seed 0 gives the sequence of seed 1.
void seed_key_numbers(uint32_t seed);

// The next number of the sequence, 0 to 2^31 - 1.
uint32_t next_key_number();

}  // namespace valmo
