// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// A program driven line by line over pipes, the way a GUI or a tournament manager drives a
// chess engine: write a command, wait for the reply lines, with a deadline on every wait so
// that a hung program fails the test instead of stopping it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace valmo::testing {

class ChildProcess {
 public:
  // Starts `argv[0]` (searched on PATH when it has no slash) in `working_dir`; its standard
  // error goes where this program's goes.
  ChildProcess(const std::vector<std::string>& argv, const std::string& working_dir);
  ~ChildProcess();  // kills the program if it is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // Writes one line and its newline; false when the program no longer reads.
  bool send(const std::string& line);
  // Writes bytes as they are, with no newline added: a line written in pieces.
  bool send_piece(const std::string& bytes);
  void close_input();

  // The next line without its newline, or nullopt at the end of output or when `timeout`
  // passes first (timed_out() tells the two apart).
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  bool timed_out() const { return timed_out_; }

  // Waits for the program to end; kills it when `timeout` passes. Gives the exit status, or
  // 128 + the signal number when a signal ended it, or -1 when it had to be killed.
  int wait_exit(std::chrono::milliseconds timeout);

  // Every line sent (prefixed "> ") and read (prefixed "< "), for failure messages.
  const std::string& transcript() const { return transcript_; }
  std::string transcript_tail(size_t lines = 40) const;

 private:
  bool write_all(const std::string& data);

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string pending_;  // read but not yet returned
  bool timed_out_ = false;
  bool output_ended_ = false;
  std::optional<int> status_;
  std::string transcript_;
};

// A fresh directory below the system's temporary directory; removed with its contents by
// remove_tree.
std::string make_temp_dir(const std::string& prefix);
void remove_tree(const std::string& path);

}  // namespace valmo::testing
