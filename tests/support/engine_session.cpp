// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "engine_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "io/input.h"
#include "io/output.h"
#include "io/program_end.h"
#include "uci/command_loop.h"

namespace valmo::testing {

namespace {

// The sink is a plain function without a context argument, so its destination has to live at
// namespace scope. While this is null, output reaching the sink is dropped.
std::string* capture_target = nullptr;

void capture_sink(const char* data, size_t size) {
  if (capture_target) capture_target->append(data, size);
}

// Shared by every OutputCapture: constructing one empties it and destroying one detaches the sink,
// so captures must not overlap.
std::string captured;

// Leaves the engine by unwinding the stack, which lets the test process outlive a quit and hands
// the status to whoever catches it.
[[noreturn]] void throw_exit(int status) { throw ProgramEnded{status}; }

}  // namespace

OutputCapture::OutputCapture() {
  captured.clear();
  capture_target = &captured;
  set_output_sink(capture_sink);
}
OutputCapture::~OutputCapture() {
  set_output_sink(nullptr);
  capture_target = nullptr;
}
std::string OutputCapture::take() {
  std::string s;
  // The swap hands the text over and leaves the buffer empty for the next take.
  s.swap(captured);
  return s;
}

ExitCatcher::ExitCatcher() { set_exit_handler(throw_exit); }
ExitCatcher::~ExitCatcher() { set_exit_handler(nullptr); }

SessionResult run_session_on(ValmoEngine& valmo, const std::string& input) {
  reset_process_tables();
  OutputCapture capture;
  ExitCatcher catcher;
  input_from_memory(input.data(), input.size());
  int status;
  // The status comes from one of two ways out: the loop returning at its end, or the exit handler
  // throwing from somewhere inside it.
  try {
    status = run_command_loop(valmo);
  } catch (const ProgramEnded& e) {
    status = e.status;
  }
  // Also reached after a ProgramEnded, so later reads do not carry on in this session's text.
  input_from_descriptor(0);
  return {capture.take(), status, valmo.engine.history};
}

SessionResult run_session(const std::string& input, Bitboard* final_board) {
  const auto valmo = std::make_unique<ValmoEngine>();
  SessionResult r = run_session_on(*valmo, input);
  if (final_board) *final_board = valmo->engine.board;
  return r;
}

// Feeds the child and drains both its outputs from one poll loop, because writing all the input
// first could deadlock once the child blocks on a full output pipe.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                          double timeout_seconds, bool keep_open) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) return {"", "pipe failed", -1, false};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The copies on 0, 1 and 2 remain. If the child kept in_pipe[1], it would hold its own input
    // open and never see the end of it.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffered output inherited
    // from the test process.
    _exit(127);
  }
  // The parent drops the child's ends, since its own copies of the write ends would keep the reads
  // below from ever reporting end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Writing to a child that has already gone then fails with an error instead of killing the test
  // process. The setting stays in force after the return.
  signal(SIGPIPE, SIG_IGN);
  // Even when poll reports room, a blocking write of more than fits would stall the loop.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

  ProcessResult r{"", "", 0, false};
  size_t written = 0;
  int in_fd = in_pipe[1];
  // With nothing to write, the loop never reaches its own close, so the child gets its end of
  // input here.
  if (input.empty() && !keep_open) {
    close(in_fd);
    in_fd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
    const bool want_write = in_fd >= 0 && written < input.size();
    if (want_write) fds[n++] = {in_fd, POLLOUT, 0};
    // Rounded up by a millisecond so that a remainder such as 0.0004 s waits 1 ms instead of
    // spinning on a zero timeout.
    const int ready = ::poll(fds, nfds_t(n), int(left * 1000) + 1);
    // After an interrupted wait every revents is still 0, so the pass serves nothing and the
    // remaining time is worked out again.
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in_fd) {
        const ssize_t w = write(in_fd, input.data() + written, input.size() - written);
        // A short write resumes from `written` on a later pass. An error other than EAGAIN counts
        // the input as finished, so it is not tried again.
        if (w > 0) written += size_t(w);
        else if (w < 0 && errno != EAGAIN) written = input.size();
        if (written == input.size() && !keep_open) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[65536];
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        if (fds[i].fd == out_pipe[0]) out_open = false;
        else err_open = false;
      } else {
        (fds[i].fd == out_pipe[0] ? r.output : r.errors).append(buf, size_t(got));
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A child killed at the deadline by SIGKILL, signal 9, gives 137.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return r;
}

std::string engine_path() { return VALMO_ENGINE_PATH; }
std::string standard_engine_path() { return VALMO_STANDARD_ENGINE_PATH; }
std::string perft_path() { return VALMO_PERFT_PATH; }
std::string i386_engine_path() { return VALMO_I386_ENGINE_PATH; }

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline still counts, and a final newline adds no empty line:
    // "a\n\nb\n" gives "a", "" and "b". A carriage return stays in its line.
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace valmo::testing
