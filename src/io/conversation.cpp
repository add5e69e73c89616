// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "io/conversation.h"

#include "io/output.h"

namespace valmo {

void write_plain_notice(const char* text, size_t size) { write_out(text, size); }

void write_info_string_notice(const char* text, size_t size) {
  TextLine out;
  bool words = false, blank_pending = false;
  // The extra step at i == size acts as a newline, so a last line without one is still written.
  for (size_t i = 0; i <= size; ++i) {
    const char c = i < size ? text[i] : '\n';
    if (c == '\n' || c == '\r') {
      if (words) {
        out.text("\n");
        out.write();
      }
      words = blank_pending = false;
    } else if (c == ' ' || c == '\t') {
      // Blanks count only after a word, and the line end forgets them: " a  b \r\n" gives "info
      // string a b", and the \n after \r writes nothing.
      blank_pending = words;
    } else {
      if (!words) out.text("info string ");
      else if (blank_pending) out.text(" ");
      out.text(&c, 1);
      words = true;
      blank_pending = false;
    }
  }
}

}  // namespace valmo
