// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The fuzz targets' entry: one input run through one program's command loop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace valmo {

// Which program's loop an input drives: valmo's or valmo-uci's.
enum class Dialect : uint8_t { VALMO, STANDARD };

void fuzz_one_input(Dialect dialect, const uint8_t* data, size_t size);

}  // namespace valmo
