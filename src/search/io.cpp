/*
 * Moves text between the engine and the process's streams, with replaceable hooks for output, wall
 * time and exit. Outgoing text passes through write_out to the current sink, or to descriptor 1
 * when none is set; a TextLine gathers pieces first and hands them over in one call. Incoming
 * bytes are copied from a descriptor or a memory block into one shared Input record, from which
 * read_line cuts lines and which line_buffered and input_exhausted inspect. Choosing a source
 * resets that record, so bytes still buffered from the former one are dropped.
 */
#include "search/io.h"

#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/types.h"

namespace valmo {

namespace {

void write_descriptor(const char* data, size_t size) {
  // One write may take only part of the text, so the loop goes on from the first byte not yet
  // taken.
  while (size > 0) {
    const ssize_t n = ::write(1, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // the reader has gone; nothing useful can be done with the text
    }
    data += n;
    size -= size_t(n);
  }
}

OutputSink current_sink = nullptr;
ExitHandler exit_handler = nullptr;
WallClock wall_clock = nullptr;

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
    // An end or a read error is remembered here, so later calls return false without asking the
    // source again.
    if (len == 0) at_end = true;
    return len > 0;
  }
};

Input input;

}  // namespace

void write_out(const char* data, size_t size) {
  if (current_sink) current_sink(data, size);
  else write_descriptor(data, size);
}

void write_out(const char* text) { write_out(text, std::strlen(text)); }

OutputSink set_output_sink(OutputSink sink) {
  OutputSink old = current_sink;
  current_sink = sink;
  return old;
}

void discard_output(const char*, size_t) {}

TextLine& TextLine::text(const char* s, size_t n) {
  // Comparing with the room left, not adding n to n_, keeps a huge n from wrapping around. With
  // 4000 bytes held, 96 more fit and 97 force a write first.
  if (n > sizeof buf_ - n_) {
    write();  // a very long line goes out in pieces; the bytes stay the same
    if (n > sizeof buf_) {
      write_out(s, n);
      return *this;
    }
  }
  std::memcpy(buf_ + n_, s, n);
  n_ += n;
  return *this;
}

TextLine& TextLine::text(const char* s) { return text(s, std::strlen(s)); }

TextLine& TextLine::number(int64_t v) {
  // The longest value, the lowest int64_t, takes 20 characters and a terminating null.
  char tmp[24];
  const int n = std::snprintf(tmp, sizeof tmp, "%lld", static_cast<long long>(v));
  return text(tmp, size_t(n));
}

TextLine& TextLine::unsigned_number(uint64_t v) {
  char tmp[24];
  const int n = std::snprintf(tmp, sizeof tmp, "%llu", static_cast<unsigned long long>(v));
  return text(tmp, size_t(n));
}

TextLine& TextLine::move_squares(uint32_t m) {
  const unsigned from = move_from(m), to = move_to(m);
  // The low three bits give the file and the rest the rank: square 28 has 28 & 7 = 4, 'e', and 28
  // >> 3 = 3, '4'.
  const char squares[4] = {char('a' + (from & 7)), char('1' + (from >> 3)), char('a' + (to & 7)),
                           char('1' + (to >> 3))};
  return text(squares, 4);
}

TextLine& TextLine::move(uint32_t m) {
  move_squares(m);
  const unsigned kind = move_kind(m);
  if (is_promotion(kind)) {
    static constexpr char letters[] = "xpnbrqk";
    const unsigned type = promoted_type(kind);
    const char letter = type < 7 ? letters[type] : ' ';
    text(&letter, 1);
  }
  return *this;
}

void TextLine::write() {
  if (n_) write_out(buf_, n_);
  n_ = 0;
}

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
      // A last line without a newline still counts as a line; the next call, which finds nothing,
      // is the one that fails.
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
    // Tested after the newline, so a line of exactly 65533 characters still passes, and index
    // 65533 stays free for the terminating null.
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

bool input_exhausted() { return input.failed || (input.at_end && input.pos == input.len); }

int64_t wall_time_micros() {
  if (wall_clock) return wall_clock();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds are cut to whole microseconds: 2 s and 1500 ns give 2000001.
  return int64_t(ts.tv_sec) * 1000000 + int64_t(ts.tv_nsec) / 1000;
}

WallClock set_wall_clock(WallClock clock) {
  WallClock old = wall_clock;
  wall_clock = clock;
  return old;
}

ExitHandler set_exit_handler(ExitHandler handler) {
  ExitHandler old = exit_handler;
  exit_handler = handler;
  return old;
}

void end_program(int status) {
  // A handler that returns falls through to std::exit, which keeps the promise not to return.
  if (exit_handler) exit_handler(status);
  std::exit(status);
}

}  // namespace valmo
