// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Decimal conversion of numbers in command lines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace valmo {

// Like atoi: leading white space, an optional sign, digits up to the first non-digit, 0 when
// there are none. Values beyond 32 bits saturate, the same on both architectures.
int32_t parse_int(const char* text, size_t length);

}  // namespace valmo
