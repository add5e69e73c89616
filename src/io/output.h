// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The engine's output: every piece of text goes straight to the sink (standard output by
// default) with no buffering in the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace valmo {

using OutputSink = void (*)(const char* data, size_t size);

void write_out(const char* data, size_t size);
void write_out(const char* text);

// Replaces where output goes (standard output when null); returns the previous sink.
OutputSink set_output_sink(OutputSink sink);

// A line assembled in place before it is written; no allocation.
class TextLine {
 public:
  TextLine& text(const char* s);
  TextLine& text(const char* s, size_t n);
  TextLine& number(int64_t v);
  TextLine& unsigned_number(uint64_t v);
  void write();  // writes what was assembled and empties the line
  const char* data() const { return buf_; }
  size_t size() const { return n_; }

 private:
  char buf_[4096];
  size_t n_ = 0;
};

}  // namespace valmo
