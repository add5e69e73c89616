// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "io/program_end.h"

#include <cstdlib>

namespace valmo {

namespace {

ExitHandler exit_handler = nullptr;

}  // namespace

ExitHandler set_exit_handler(ExitHandler handler) {
  ExitHandler old = exit_handler;
  exit_handler = handler;
  return old;
}

void end_program(int status) {
  if (exit_handler) exit_handler(status);
  std::exit(status);
}

}  // namespace valmo
