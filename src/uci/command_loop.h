// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The engine's main loop: reads UCI command lines and dispatches them by prefix.
#pragma once

#include <cstddef>

#include "deepening/engine.h"
#include "uci/reports.h"
#include "uci/search_lines.h"

namespace valmo {

// What valmo keeps between commands: its engine, and what its last per-move line showed.
struct ValmoEngine {
  Engine engine;
  RootInfoMemory shown;
};

// Handles one command line (without its newline).
void dispatch_command(ValmoEngine& valmo, const char* line, size_t length);

// Reads and handles lines until input ends; returns the exit status (0).
int run_command_loop(ValmoEngine& valmo);

// The process-wide tables back to program start: the keys, and the draws that fill them. Tests
// and the fuzzer call it before they build a fresh engine record, so that each starts as the
// program does.
void reset_process_tables();

}  // namespace valmo
