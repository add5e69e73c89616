// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "io/conversation.h"

#include <cstring>

#include "io/output.h"

namespace valmo {

Conversation conversation;

void write_notice(const char* text, size_t size) {
  if (!conversation.standard()) {
    write_out(text, size);
    return;
  }
  TextLine out;
  bool words = false, blank_pending = false;
  for (size_t i = 0; i <= size; ++i) {
    const char c = i < size ? text[i] : '\n';
    if (c == '\n' || c == '\r') {
      if (words) {
        out.text("\n");
        out.write();
      }
      words = blank_pending = false;
    } else if (c == ' ' || c == '\t') {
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

void write_notice(const char* text) { write_notice(text, std::strlen(text)); }

}  // namespace valmo
