// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The two clocks: the process's processor time, which plans the search, and the monotonic
// wall clock, which a front end's clock follows.
#pragma once

#include <cstdint>

namespace valmo {

// Processor time of the process (user plus system), in microseconds.
int64_t process_time_micros();

// Monotonic time in microseconds, from an arbitrary origin. Every platform answers it without a
// system call, so the search may read it often.
int64_t wall_time_micros();

// Waits about micros microseconds without using the processor; the wall clock a test puts in
// its place does not see the pause.
void pause_micros(int64_t micros);

// Replaces where wall_time_micros reads (the monotonic clock when null); returns the previous
// source. Tests drive the clock this way.
using WallClock = int64_t (*)();
WallClock set_wall_clock(WallClock clock);

}  // namespace valmo
