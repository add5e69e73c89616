// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Test support: the engine's replies that several protocol tests compare against, byte for
// byte, blanks and trailing blanks included.
#pragma once

namespace valmo::testing {

inline constexpr const char* UCI_REPLY =
    "id name Valmo_r7_1_Pre_09_03_2008_QR\n"
    "id author Tarmil Quent\n"
    "option name Hash type spin default 1 min 1 max 1024\n"
    "uciok \n";
inline constexpr const char* READYOK = "readyok \n\n";
inline constexpr const char* UNKNOWN = "WARNING ! Unknown command\n";
inline constexpr const char* FEN_ERROR = "WARNING ! fen error\n";
inline constexpr const char* MOVES_ERROR = "WARNING ! moves error\n";

}  // namespace valmo::testing
