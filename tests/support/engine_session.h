// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Test support: run the engine in this process on a given input, or the built programs as
// child processes over pipes, and collect what they print and how they end.
#pragma once

#include <string>
#include <vector>

#include "board/bitboard.h"
#include "uci/command_loop.h"
#include "search/records.h"

namespace valmo::testing {

struct SessionResult {
  std::string output;  // everything written to the engine's output
  int status;          // exit status: 0 at end of input, or what end_program was given
  GameHistory history; // the game the session's engine record ended with
};

// Runs the command loop over `input` in this process, with an engine record of its own from
// program-start state (keys zero, no table, cleared board). The board the session ended with
// is left in `final_board` when given.
SessionResult run_session(const std::string& input, Bitboard* final_board = nullptr);
// The same with the caller's engine, fresh, left as the session ended.
SessionResult run_session_on(ValmoEngine& valmo, const std::string& input);

// Captures engine output written while it is alive.
class OutputCapture {
 public:
  OutputCapture();
  ~OutputCapture();
  std::string take();  // what was captured so far; empties the capture
};

// Thrown by the exit handler that run_session and ExitCatcher install.
struct ProgramEnded {
  int status;
};

// Turns end_program into a ProgramEnded exception while alive.
class ExitCatcher {
 public:
  ExitCatcher();
  ~ExitCatcher();
};

struct ProcessResult {
  std::string output;  // standard output
  std::string errors;  // standard error
  int status;          // exit status, or 128 + signal number when a signal ended it
  bool timed_out;      // killed after the time bound
};

// Starts a program with arguments, writes `input` to its standard input and closes it (unless
// keep_open is set, then input is closed only when the program ends or the bound passes),
// reads everything it prints, and waits at most timeout_seconds.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                          double timeout_seconds = 60.0, bool keep_open = false);

// Paths of the built programs, set by the build: valmo, valmo-uci and valmo-perft.
std::string engine_path();
std::string standard_engine_path();
std::string perft_path();
// The i386 engine the build was configured with (VALMO_I386_ENGINE, by default build-i386/valmo
// of the same checkout); it may not have been built.
std::string i386_engine_path();

// The lines of a text, without their newlines.
std::vector<std::string> split_lines(const std::string& text);

}  // namespace valmo::testing
