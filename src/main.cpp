// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Valmo: a UCI chess engine. It reads commands on standard input until input ends.
#include <cstdio>

#include "uci/command_loop.h"

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  valmo::ValmoEngine valmo;
  return valmo::run_command_loop(valmo);
}
