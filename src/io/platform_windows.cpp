// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Windows. A GUI gives the engine an anonymous pipe for its input, which select() cannot test:
// the pipe is asked with PeekNamedPipe how much is waiting. Typed at a console, a line is there
// once its Enter key is in the console's queue. A file or a device as input is always ready, as
// on POSIX. Reads and writes go to the handles themselves, past the C library, so that no byte
// is translated: the engine writes "\n" line ends and reads what it is sent.
#include <io.h>
#include <windows.h>

#include "io/platform.h"

namespace valmo {

namespace {

enum class InputKind { PIPE, CONSOLE, ALWAYS_READY };

struct InputHandle {
  int fd = -1;  // the descriptor the handle was found for
  HANDLE handle = INVALID_HANDLE_VALUE;
  InputKind kind = InputKind::ALWAYS_READY;
};

InputHandle input_handle;

HANDLE handle_of(int fd) {
  return fd == 0 ? GetStdHandle(STD_INPUT_HANDLE) : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The handle behind fd and how it is tested, found once per descriptor.
const InputHandle& input_of(int fd) {
  if (input_handle.fd == fd) return input_handle;
  input_handle.fd = fd;
  input_handle.handle = handle_of(fd);
  DWORD mode = 0;
  switch (GetFileType(input_handle.handle)) {
    case FILE_TYPE_PIPE:
      input_handle.kind = InputKind::PIPE;
      break;
    case FILE_TYPE_CHAR:
      input_handle.kind = GetConsoleMode(input_handle.handle, &mode) ? InputKind::CONSOLE : InputKind::ALWAYS_READY;
      break;
    default:
      input_handle.kind = InputKind::ALWAYS_READY;
      break;
  }
  return input_handle;
}

// True when an Enter key press is among the console's waiting input events: the console hands
// out nothing of a line before it.
bool console_line_waiting(HANDLE console) {
  INPUT_RECORD records[128];
  DWORD count = 0;
  if (!PeekConsoleInputA(console, records, 128, &count)) return true;  // a read will tell what is wrong
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& r = records[i];
    if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown && r.Event.KeyEvent.uChar.AsciiChar == '\r') return true;
  }
  return false;
}

}  // namespace

int64_t platform_process_micros() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  const uint64_t k = uint64_t(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime;
  const uint64_t u = uint64_t(user.dwHighDateTime) << 32 | user.dwLowDateTime;
  return int64_t((k + u) / 10);  // the times count 100 ns
}

int64_t platform_wall_micros() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return int64_t(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // In two parts, so that the product cannot overflow however long the machine has been up.
  const int64_t ticks = now.QuadPart;
  return ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency;
}

bool platform_input_ready(int fd) {
  const InputHandle& in = input_of(fd);
  switch (in.kind) {
    case InputKind::PIPE: {
      DWORD waiting = 0;
      // A pipe whose writer has gone fails here (ERROR_BROKEN_PIPE) and counts as ready: the
      // read then finds the end of input. Any other failure is left to the read as well, so
      // that a line is never kept from the engine.
      if (!PeekNamedPipe(in.handle, nullptr, 0, nullptr, &waiting, nullptr)) return true;
      return waiting > 0;
    }
    case InputKind::CONSOLE:
      return console_line_waiting(in.handle);
    case InputKind::ALWAYS_READY:
      break;
  }
  return true;
}

long platform_read(int fd, char* buffer, size_t room) {
  const DWORD asked = room > (1u << 30) ? DWORD(1u << 30) : DWORD(room);
  DWORD got = 0;
  if (!ReadFile(input_of(fd).handle, buffer, asked, &got, nullptr))
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;  // a pipe's writer has gone: the end of input
  return long(got);
}

long platform_write(const char* data, size_t size) {
  const DWORD asked = size > (1u << 30) ? DWORD(1u << 30) : DWORD(size);
  DWORD written = 0;
  if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), data, asked, &written, nullptr)) return -1;
  return long(written);
}

void platform_pause_micros(int64_t micros) { Sleep(DWORD((micros + 999) / 1000)); }

}  // namespace valmo
