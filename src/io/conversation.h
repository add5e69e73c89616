// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The form of the conversation the program holds with its GUI. valmo speaks its own form
// (trailing blanks, empty lines, node differences, mates in plies, its own warning lines);
// valmo-uci speaks the protocol's common form. Each program's main sets the form once, before
// the first line is read; the search's nodes never look at it, only the poll, the driver's
// reports and the notices do.
#pragma once

#include <cstddef>
#include <cstdint>

namespace valmo {

enum class Dialect : uint8_t {
  VALMO,     // valmo's own lines, byte for byte
  STANDARD,  // single blanks, no empty lines, running totals, mates in moves, "info string" notices
};

struct Conversation {
  Dialect dialect = Dialect::VALMO;
  bool standard() const { return dialect == Dialect::STANDARD; }
};

extern Conversation conversation;

// A notice of the engine's own: a self-test finding or a warning. In valmo's form the text
// goes out as it is; in the standard form each of its lines that holds more than blanks goes
// out as one "info string" line, its runs of blanks made single and its ends trimmed.
void write_notice(const char* text, size_t size);
void write_notice(const char* text);

}  // namespace valmo
