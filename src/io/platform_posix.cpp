// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Linux and the other POSIX systems.
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "io/platform.h"

namespace valmo {

namespace {

int64_t micros(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  // Nanoseconds are cut, not rounded: 2 s and 1999 ns give 2000001.
  return int64_t(ts.tv_sec) * 1000000 + int64_t(ts.tv_nsec) / 1000;
}

}  // namespace

int64_t platform_process_micros() { return micros(CLOCK_PROCESS_CPUTIME_ID); }

int64_t platform_wall_micros() { return micros(CLOCK_MONOTONIC); }

bool platform_input_ready(int fd) {
  fd_set read_set;
  FD_ZERO(&read_set);
  FD_SET(fd, &read_set);
  timeval timeout{0, 0};
  ::select(16, &read_set, nullptr, nullptr, &timeout);
  // select takes fd out of the set when nothing is there to read; end of input keeps it in.
  return FD_ISSET(fd, &read_set);
}

long platform_read(int fd, char* buffer, size_t room) {
  for (;;) {
    const ssize_t r = ::read(fd, buffer, room);
    // Returned as an error, an interrupted read would make Input::fill mark the end of input.
    if (r < 0 && errno == EINTR) continue;
    return long(r);
  }
}

long platform_write(const char* data, size_t size) {
  for (;;) {
    const ssize_t n = ::write(1, data, size);
    // Passed on, an interruption would make write_descriptor drop the rest of the text.
    if (n < 0 && errno == EINTR) continue;
    return long(n);
  }
}

void platform_pause_micros(int64_t micros) {
  // The nanosecond part must stay below one second: 1500000 becomes 1 s and 500000000 ns.
  const timespec pause{time_t(micros / 1000000), long(micros % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace valmo
