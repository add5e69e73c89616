// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Every way out of the program goes through end_program; a handler (tests, the fuzzer) may
// unwind instead of ending the process.
#pragma once

namespace valmo {

using ExitHandler = void (*)(int status);

[[noreturn]] void end_program(int status);
ExitHandler set_exit_handler(ExitHandler handler);

}  // namespace valmo
