// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "io/input.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace valmo {

namespace {

struct Input {
  int fd = 0;
  const char* memory = nullptr;
  size_t memory_size = 0;
  size_t memory_pos = 0;
  char buffer[65536];
  size_t pos = 0;
  size_t len = 0;
  bool at_end = false;
  bool failed = false;

  // Refills the buffer; false at end of input or on a read error.
  bool fill() {
    pos = 0;
    len = 0;
    if (at_end) return false;
    if (memory) {
      const size_t n = memory_size - memory_pos < sizeof buffer ? memory_size - memory_pos : sizeof buffer;
      std::memcpy(buffer, memory + memory_pos, n);
      memory_pos += n;
      len = n;
    } else {
      for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        len = n > 0 ? size_t(n) : 0;
        break;
      }
    }
    if (len == 0) at_end = true;
    return len > 0;
  }
};

Input input;

}  // namespace

void input_from_descriptor(int fd) {
  input.fd = fd;
  input.memory = nullptr;
  input.memory_size = input.memory_pos = 0;
  input.pos = input.len = 0;
  input.at_end = input.failed = false;
}

void input_from_memory(const char* data, size_t size) {
  input.memory = data;
  input.memory_size = size;
  input.memory_pos = 0;
  input.pos = input.len = 0;
  input.at_end = input.failed = false;
}

bool read_line(char* out, size_t& length) {
  length = 0;
  out[0] = 0;
  if (input.failed) return false;
  for (;;) {
    if (input.pos == input.len && !input.fill()) {
      if (length == 0) input.failed = true;
      out[length] = 0;
      return length > 0;
    }
    const char c = input.buffer[input.pos];
    if (c == '\n') {
      ++input.pos;
      out[length] = 0;
      return true;
    }
    if (length == LINE_CAPACITY - 1) {  // the line does not fit
      input.failed = true;
      out[length] = 0;
      return false;
    }
    out[length++] = c;
    ++input.pos;
  }
}

bool poll_input() {
  if (input.memory) return true;
  fd_set read_set;
  FD_ZERO(&read_set);
  FD_SET(input.fd, &read_set);
  timeval timeout{0, 0};
  ::select(16, &read_set, nullptr, nullptr, &timeout);
  return FD_ISSET(input.fd, &read_set);
}

bool line_buffered() {
  return input.pos < input.len && std::memchr(input.buffer + input.pos, '\n', input.len - input.pos) != nullptr;
}

}  // namespace valmo
