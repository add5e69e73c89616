// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The words of a line in the standard form: blanks are spaces, tabs and the carriage return
// of a CRLF client, and names are compared without regard to case. Cut without substr, whose
// range check would throw (and draw in the C++ library's throw).
#pragma once

#include <cstddef>
#include <string_view>

namespace valmo {

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The line's first word, blanks around it left out.
inline std::string_view first_word(std::string_view line) {
  const std::string_view s = trimmed(line);
  size_t end = 0;
  while (end < s.size() && !is_blank(s[end])) ++end;
  return std::string_view(s.data(), end);
}

inline bool same_letters(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace valmo
