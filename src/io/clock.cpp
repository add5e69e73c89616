// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "io/clock.h"

#include <time.h>

namespace valmo {

namespace {

int64_t micros(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return int64_t(ts.tv_sec) * 1000000 + int64_t(ts.tv_nsec) / 1000;
}

WallClock wall_clock = nullptr;

}  // namespace

int64_t process_time_micros() { return micros(CLOCK_PROCESS_CPUTIME_ID); }

int64_t wall_time_micros() { return wall_clock ? wall_clock() : micros(CLOCK_MONOTONIC); }

WallClock set_wall_clock(WallClock clock) {
  WallClock old = wall_clock;
  wall_clock = clock;
  return old;
}

}  // namespace valmo
