// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-uci: the same engine as valmo in the protocol's common form, for GUIs that need it. It
// reads commands on standard input until input ends or "quit".
#include <cstdio>

#include "uci/standard_loop.h"

int main() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  valmo::StandardEngine standard;
  return valmo::run_standard_command_loop(standard);
}
