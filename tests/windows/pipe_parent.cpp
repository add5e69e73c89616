// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-pipe-parent PROGRAM [ARGUMENTS...]: starts PROGRAM the way a Windows GUI starts an
// engine, with its standard input and output on anonymous pipes (CreatePipe, CreateProcess),
// and relays this program's own standard input to it and its output back, byte for byte and
// each piece as it comes. The end of this program's input closes the engine's; the exit status
// is the engine's. The tests run the Windows engines behind it, so that they read from a real
// Windows pipe whatever this program's own input is.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE engine_input = INVALID_HANDLE_VALUE;  // this program's end of the engine's input pipe

bool write_all(HANDLE to, const char* data, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(to, data, size, &written, nullptr)) return false;
    data += written;
    size -= written;
  }
  return true;
}

// Relays from one handle to another until the first ends or the second is gone.
void relay(HANDLE from, HANDLE to) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
    if (!write_all(to, buffer, got)) return;
}

DWORD WINAPI relay_input(LPVOID) {
  relay(GetStdHandle(STD_INPUT_HANDLE), engine_input);
  CloseHandle(engine_input);  // the engine sees the end of its input
  return 0;
}

// One argument as CreateProcess's command line wants it: quoted when it holds a blank or a
// quote, with the backslashes before a quote doubled.
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: valmo-pipe-parent PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  std::string command_line;
  for (int i = 1; i < argc; ++i) command_line += (i > 1 ? " " : "") + quoted(argv[i]);

  // The engine's ends are inherited; this program's ends are not, so that the engine's input
  // ends when this program closes its end.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_input = nullptr, child_output = nullptr, engine_output = nullptr;
  if (!CreatePipe(&child_input, &engine_input, &inherit, 0) ||
      !CreatePipe(&engine_output, &child_output, &inherit, 0)) {
    std::fprintf(stderr, "valmo-pipe-parent: CreatePipe failed (%lu)\n", GetLastError());
    return 2;
  }
  SetHandleInformation(engine_input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(engine_output, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input;
  startup.hStdOutput = child_output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "valmo-pipe-parent: cannot start %s (%lu)\n", argv[1], GetLastError());
    return 2;
  }
  HANDLE job = CreateJobObjectA(nullptr, nullptr);  // closed by Windows when this program ends
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) {
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    AssignProcessToJobObject(job, process.hProcess);
  }
  ResumeThread(process.hThread);
  CloseHandle(child_input);
  CloseHandle(child_output);
  CloseHandle(process.hThread);

  CloseHandle(CreateThread(nullptr, 0, relay_input, nullptr, 0, nullptr));
  relay(engine_output, GetStdHandle(STD_OUTPUT_HANDLE));  // until the engine's output ends

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  return int(status);  // the input relay may still wait on this program's input: leaving ends it
}
