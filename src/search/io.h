// The engine's standard streams and its one way out of the process.
//
// Output: every piece of text goes straight to the sink (standard output by default) with no
// buffering in the engine. Input: lines are read through the engine's own buffer, so text an
// earlier read took in is not seen by the readiness test on the descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace valmo {

// ---- output ----

using OutputSink = void (*)(const char* data, size_t size);

void write_out(const char* data, size_t size);
void write_out(const char* text);

// Replaces where output goes (standard output when null); returns the previous sink.
OutputSink set_output_sink(OutputSink sink);
void discard_output(const char*, size_t);

// A line assembled in place before it is written; no allocation.
class TextLine {
 public:
  TextLine& text(const char* s);
  TextLine& text(const char* s, size_t n);
  TextLine& number(int64_t v);
  TextLine& unsigned_number(uint64_t v);
  TextLine& move(uint32_t m);           // coordinate text with the promotion letter
  TextLine& move_squares(uint32_t m);   // the four characters of the squares only
  void write();                         // writes what was assembled and empties the line
  const char* data() const { return buf_; }
  size_t size() const { return n_; }

 private:
  char buf_[4096];
  size_t n_ = 0;
};

// ---- input ----

constexpr size_t LINE_CAPACITY = 65534;  // at most 65533 characters of a line are kept

// Where input comes from: standard input, or a block of memory (tests and the fuzzer).
void input_from_descriptor(int fd);
void input_from_memory(const char* data, size_t size);

// Reads one line without its newline into out (NUL-terminated). Fails at end of input with
// nothing read, on a read error, and on a line longer than LINE_CAPACITY - 1; after a failure
// every later read fails too.
bool read_line(char* out, size_t& length);

// Zero-timeout readiness test of the input descriptor. Memory input counts as a pipe whose
// whole content arrived at once and whose writer has gone: always ready.
bool poll_input();

// True when a whole line is already held in the reader's buffer: a read takes it without
// asking the descriptor, whose readiness test cannot see it.
bool line_buffered();

// True once a read has met the end of input or failed.
bool input_exhausted();

// ---- the wall clock ----

// Monotonic time in microseconds, from an arbitrary origin. The C library answers it without a
// system call, so the search may read it often.
int64_t wall_time_micros();

// Replaces where wall_time_micros reads (the monotonic clock when null); returns the previous
// source. Tests drive the clock this way.
using WallClock = int64_t (*)();
WallClock set_wall_clock(WallClock clock);

// ---- leaving the process ----

using ExitHandler = void (*)(int status);

// Every way out of the program goes through here; the handler (tests, fuzzer) may unwind instead.
[[noreturn]] void end_program(int status);
ExitHandler set_exit_handler(ExitHandler handler);

}  // namespace valmo
