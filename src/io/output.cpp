// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "io/output.h"

#include <cstdio>
#include <cstring>

#include "io/platform.h"

namespace valmo {

namespace {

void write_descriptor(const char* data, size_t size) {
  while (size > 0) {
    const long n = platform_write(data, size);
    if (n < 0) return;  // the reader has gone; nothing useful can be done with the text
    data += n;
    size -= size_t(n);
  }
}

OutputSink current_sink = nullptr;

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

TextLine& TextLine::text(const char* s, size_t n) {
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
  char tmp[24];
  const int n = std::snprintf(tmp, sizeof tmp, "%lld", static_cast<long long>(v));
  return text(tmp, size_t(n));
}

TextLine& TextLine::unsigned_number(uint64_t v) {
  char tmp[24];
  const int n = std::snprintf(tmp, sizeof tmp, "%llu", static_cast<unsigned long long>(v));
  return text(tmp, size_t(n));
}

void TextLine::write() {
  if (n_) write_out(buf_, n_);
  n_ = 0;
}

}  // namespace valmo
