// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// What each platform gives the io layer: its clocks, its input and output, and a pause. One
// source file per platform defines these (platform_posix.cpp, platform_windows.cpp,
// platform_wasm.cpp; the build picks one); only the io layer's own sources include this header,
// so nothing above it knows which platform it runs on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace valmo {

// Processor time of the process (user plus system) in microseconds; wall time where the
// platform keeps no processor time.
int64_t platform_process_micros();

// Monotonic wall time in microseconds from an arbitrary origin. Cheap enough to read often.
int64_t platform_wall_micros();

// Zero-timeout readiness test of input descriptor fd (0 is standard input): true when a read
// would not wait, because data is there or the input has ended.
bool platform_input_ready(int fd);

// Reads what has arrived on fd, waiting for at least one byte: the number of bytes read, 0 at
// the end of input, below 0 on an error. An interrupted read is retried.
long platform_read(int fd, char* buffer, size_t room);

// Writes to standard output as it is (no line-end translation): the number of bytes written,
// which may be fewer than size, or below 0 when the text cannot be written (the reader has
// gone). An interrupted write is retried.
long platform_write(const char* data, size_t size);

// Waits about micros microseconds without using the processor.
void platform_pause_micros(int64_t micros);

}  // namespace valmo
