// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "io/clock.h"

#include "io/platform.h"

namespace valmo {

namespace {

// While null, wall time comes from the platform's monotonic clock; processor time and pauses never
// go through this pointer.
WallClock wall_clock = nullptr;

}  // namespace

int64_t process_time_micros() { return platform_process_micros(); }

int64_t wall_time_micros() { return wall_clock ? wall_clock() : platform_wall_micros(); }

// Passing the returned pointer back later restores the earlier source, null included.
WallClock set_wall_clock(WallClock clock) {
  WallClock old = wall_clock;
  wall_clock = clock;
  return old;
}

void pause_micros(int64_t micros) { platform_pause_micros(micros); }

}  // namespace valmo
