// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Notices of the engine's own, a self-test finding or a warning, in the two forms of the
// conversation. valmo writes them as they are; valmo-uci, speaking the protocol's common form,
// writes each of their lines that holds more than blanks as one "info string" line, its runs of
// blanks made single and its ends trimmed. Each program's loop hands its writer to the code
// that may have something to say; nothing here keeps which form is spoken.
#pragma once

#include <cstddef>
#include <cstring>

namespace valmo {

using NoticeWriter = void (*)(const char* text, size_t size);

void write_plain_notice(const char* text, size_t size);
void write_info_string_notice(const char* text, size_t size);

inline void write_notice(NoticeWriter writer, const char* text) { writer(text, std::strlen(text)); }

}  // namespace valmo
