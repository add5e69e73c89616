// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace valmo::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Follows the shell's convention, so a program ended by SIGKILL (9) gives 137. A status that is
// neither an exit nor a signal gives -1.
int decode_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& working_dir) {
  // A program that stops reading must not take this one down with it.
  signal(SIGPIPE, SIG_IGN);
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0) return;
  if (pipe(out_pipe) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return;
  }
  // Built before the fork, so the child needs no allocation. The pointers borrow from `argv`, and
  // execvp needs the closing null.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    // The child must drop its copy of the input pipe's write end, or it would never see end of
    // input on its own standard input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    if (chdir(working_dir.c_str()) != 0) _exit(126);
    execvp(args[0], args.data());
    // Reached only when execvp fails. The parent still counts the program as started and sees the
    // failure as exit status 127, or 126 for a bad working directory. _exit skips the exit
    // handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // With the parent's copy of the output's write end closed, read() can report the end once the
  // program's side is closed.
  close(in_pipe[0]);
  close(out_pipe[1]);
  if (pid < 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    return;
  }
  pid_ = pid;
  to_child_ = in_pipe[1];
  from_child_ = out_pipe[0];
  // Programs started later must not inherit these ends: a stray copy of `to_child_` would keep
  // this program's input open after close_input().
  fcntl(from_child_, F_SETFD, FD_CLOEXEC);
  fcntl(to_child_, F_SETFD, FD_CLOEXEC);
}

ChildProcess::~ChildProcess() {
  close_input();
  // Once `status_` is set the process has been reaped and its number may belong to another, so it
  // must not be signalled.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
  }
  if (from_child_ >= 0) close(from_child_);
}

bool ChildProcess::send(const std::string& line) {
  transcript_ += "> " + line + "\n";
  return write_all(line + "\n");
}

bool ChildProcess::send_piece(const std::string& bytes) {
  transcript_ += "> (piece) " + bytes + "\n";
  return write_all(bytes);
}

bool ChildProcess::write_all(const std::string& data) {
  if (to_child_ < 0) return false;
  size_t written = 0;
  while (written < data.size()) {
    // A pipe may take only part of the data, so the loop goes on from `written`. With SIGPIPE
    // ignored, a closed reader shows up as an error here.
    const ssize_t n = write(to_child_, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

void ChildProcess::close_input() {
  if (to_child_ >= 0) {
    close(to_child_);
    to_child_ = -1;
  }
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  timed_out_ = false;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Buffered text comes first, so a complete line is returned even with a zero timeout. A
    // partial line stays in `pending_` across a timeout, and the next call continues it.
    const size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      transcript_ += "< " + line + "\n";
      return line;
    }
    if (output_ended_ || from_child_ < 0) {
      if (pending_.empty()) return std::nullopt;
      std::string line;  // a last line without its newline
      line.swap(pending_);
      transcript_ += "< " + line + "\n";
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      timed_out_ = true;
      return std::nullopt;
    }
    pollfd p{from_child_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline test above ends the wait
    char buffer[4096];
    const ssize_t n = read(from_child_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Going round again hands out what is left in `pending_` before the end is reported.
      output_ended_ = true;
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

int ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (status_) return *status_;
  if (pid_ <= 0) return -1;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = decode_status(raw);
      return *status_;
    }
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &raw, 0);
      // Stored so that later calls also give -1 and the destructor leaves the process number
      // alone.
      status_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ChildProcess::transcript_tail(size_t lines) const {
  size_t start = transcript_.size();
  // The transcript ends with a newline, so `lines` + 1 of them are counted back. For "a\nb\nc\n"
  // and 1 line, `start` stops at 3, the newline before "c", and the text from 4 is returned after
  // "...".
  for (size_t seen = 0; start > 0 && seen <= lines; --start) {
    if (transcript_[start - 1] == '\n') ++seen;
  }
  return (start > 0 ? "...\n" : "") + transcript_.substr(start == 0 ? 0 : start + 1);
}

std::string make_temp_dir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path. An empty result
  // means failure.
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

void remove_tree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace valmo::testing
