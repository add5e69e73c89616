// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "board/key_numbers.h"

namespace valmo {

namespace {

// The last 34 words of the sequence r: word i sits at i % 34, so r[i - 31] is where r[i] goes
// next but three, at (i + 3) % 34.
struct KeyNumbers {
  uint32_t words[34];
  unsigned next;  // the index i of the word the next number makes

  void seed(uint32_t s) {
    int32_t word = s == 0 ? 1 : int32_t(s);  // a seed past 2^31 starts from a negative word
    words[0] = uint32_t(word);
    // r[i] = 16807 r[i - 1] mod (2^31 - 1), worked out in two parts so that nothing overflows.
    for (unsigned i = 1; i < 31; ++i) {
      const int32_t hi = word / 127773, lo = word % 127773;
      word = 16807 * lo - 2836 * hi;
      if (word < 0) word += 2147483647;
      words[i] = uint32_t(word);
    }
    for (unsigned i = 31; i < 34; ++i) words[i] = words[i - 31];
    next = 34;
    for (unsigned i = 0; i < 310; ++i) step();
  }

  uint32_t step() {
    const unsigned at = next % 34;
    words[at] = words[(next + 3) % 34] + words[(next + 31) % 34];  // r[i - 31] + r[i - 3]
    ++next;
    if (next == 2 * 34) next = 34;  // keeps i % 34 and i >= 34; the sums wrap at 2^32
    return words[at];
  }
};

KeyNumbers numbers = [] {
  KeyNumbers n{};
  n.seed(1);  // the sequence of a program that never seeds it
  return n;
}();

}  // namespace

void seed_key_numbers(uint32_t seed) { numbers.seed(seed); }

uint32_t next_key_number() { return numbers.step() >> 1; }

}  // namespace valmo
