// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "io/input.h"

#include <cstring>

#include "io/platform.h"

namespace valmo {

namespace {

struct Input {
  int fd = 0;
  const char* memory = nullptr;
  size_t memory_size = 0;
  size_t memory_pos = 0;
  char buffer[65536];  // bytes pos to len are read and not yet taken
  size_t pos = 0;
  size_t len = 0;
  bool at_end = false;
  bool failed = false;
  bool skipping = false;  // dropping the rest of a line that was too long

  size_t held() const { return len - pos; }

  // Reads once more after what is held, which moves to the front of the buffer first; false at
  // end of input or on a read error.
  bool fill() {
    if (at_end) return false;
    std::memmove(buffer, buffer + pos, held());
    len = held();
    pos = 0;
    const size_t room = sizeof buffer - len;
    size_t n = 0;
    if (memory) {
      n = memory_size - memory_pos < room ? memory_size - memory_pos : room;
      std::memcpy(buffer + len, memory + memory_pos, n);
      memory_pos += n;
    } else {
      const long r = platform_read(fd, buffer + len, room);
      n = r > 0 ? size_t(r) : 0;
    }
    len += n;
    if (n == 0) at_end = true;
    return n > 0;
  }

  // While skipping a long line: drops what is held up to its newline.
  void skip() {
    if (!skipping) return;
    const void* nl = std::memchr(buffer + pos, '\n', held());
    if (nl == nullptr) {
      pos = len;
      return;
    }
    pos = size_t(static_cast<const char*>(nl) - buffer) + 1;
    skipping = false;
  }

  // Takes a whole held line, or the held rest once input has ended. NONE when neither is there.
  LineRead take(char* out, size_t& length) {
    skip();
    if (skipping) return at_end ? LineRead::END : LineRead::NONE;
    const void* nl = std::memchr(buffer + pos, '\n', held());
    const size_t size = nl ? size_t(static_cast<const char*>(nl) - (buffer + pos)) : held();
    if (size > LINE_CAPACITY - 1) {  // 65534 characters or more: no part of it is kept
      failed = true;
      return LineRead::TOO_LONG;
    }
    if (nl == nullptr && !at_end) return LineRead::NONE;
    if (nl == nullptr && size == 0) {
      failed = true;
      return LineRead::END;
    }
    std::memcpy(out, buffer + pos, size);
    out[size] = 0;
    length = size;
    pos += nl ? size + 1 : size;
    return LineRead::LINE;
  }
};

Input input;

void start_input(const char* memory, size_t size, int fd) {
  input.fd = fd;
  input.memory = memory;
  input.memory_size = size;
  input.memory_pos = 0;
  input.pos = input.len = 0;
  input.at_end = input.failed = input.skipping = false;
}

}  // namespace

void input_from_descriptor(int fd) { start_input(nullptr, 0, fd); }

void input_from_memory(const char* data, size_t size) { start_input(data, size, 0); }

LineRead read_line_waiting(char* out, size_t& length) {
  length = 0;
  out[0] = 0;
  if (input.failed) return LineRead::END;
  for (;;) {
    const LineRead r = input.take(out, length);
    if (r != LineRead::NONE) return r;
    input.fill();
  }
}

bool read_line(char* out, size_t& length) { return read_line_waiting(out, length) == LineRead::LINE; }

LineRead read_line_polling(char* out, size_t& length) {
  length = 0;
  out[0] = 0;
  if (input.failed) return LineRead::END;
  LineRead r = input.take(out, length);
  if (r != LineRead::NONE || !poll_input()) return r;
  input.fill();
  return input.take(out, length);
}

void drop_long_line() {
  if (!input.failed) return;
  input.failed = false;
  input.skipping = true;
}

bool poll_input() {
  if (input.memory) return true;
  return platform_input_ready(input.fd);
}

}  // namespace valmo
