#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "terminal.h"
#include "text.h"
#include "transcript.h"

namespace console {
namespace {

// ---- what the process is ------------------------------------------------------------------

struct process {
  const char* name = "";
  int resizes[2] = {-1, -1};  // a pipe that the SIGWINCH handler writes a byte into
  bool errors_on_terminal = false;  // standard error is a terminal
  bool errors_with_output = false;  // standard error is the file standard output is
  void (*close_window)() = nullptr;
  const char* lost_when_closed = nullptr;  // what closing the window loses, if anything
  struct sigaction stop_action {};  // the Ctrl-Z handler, put back after each resumption
};

process self;

void clean_up_at_exit() {
  if (self.close_window) self.close_window();
  terminal::restore();
}

// ---- signals ------------------------------------------------------------------------------

// An action that runs `handler` with `flags`, blocking no signal but its own while it runs.
struct sigaction action_of(void (*handler)(int), int flags) {
  struct sigaction a {};
  a.sa_handler = handler;
  sigemptyset(&a.sa_mask);
  a.sa_flags = flags;
  return a;
}

// Sets the action of `sig`.
void set_action(int sig, void (*handler)(int)) {
  const struct sigaction a = action_of(handler, 0);
  sigaction(sig, &a, nullptr);
}

// Ending signals: the terminal's settings back, then the signal's default action, so that the
// parent sees the right status.
void on_ending_signal(int sig) {
  terminal::restore();
  set_action(sig, SIG_DFL);
  raise(sig);  // delivered when the handler returns
}

// Ctrl-Z: the shell gets the settings back while the program is stopped; on resumption a wait
// in progress goes back to key mode.
void on_stop(int) {
  int saved_errno = errno;
  terminal::hand_back();
  set_action(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &self.stop_action, nullptr);
  terminal::take_back();
  errno = saved_errno;
}

void on_resize(int) {
  int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t w = write(self.resizes[1], &byte, 1);  // full: a resize is said already
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  terminal::take_back();
  errno = saved_errno;
}

// Installs a handler unless the signal was ignored when the program started (nohup, a
// background job): an ignored signal stays ignored. Interrupted reads and writes resume.
void handle(int sig, void (*handler)(int), struct sigaction* installed = nullptr) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  const struct sigaction a = action_of(handler, SA_RESTART);
  if (installed) *installed = a;  // before the handler can run
  sigaction(sig, &a, nullptr);
}

void install_signal_handlers() {
  // A reader that goes away makes writes fail with EPIPE, which flush_output reports; a file
  // that grows past the size limit (ulimit -f), with EFBIG, which its writer reports.
  set_action(SIGPIPE, SIG_IGN);
  set_action(SIGXFSZ, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) handle(sig, on_ending_signal);
  handle(SIGTSTP, on_stop, &self.stop_action);
  handle(SIGCONT, on_continue);
}

// ---- standard descriptors ----------------------------------------------------------------

// A program started with standard input, output or error closed would hand that number to the
// first descriptor a library opens (a display connection, a socket), and then read the dialogue
// from it or write the report into it. Each closed one is opened on /dev/null, read-only: reads
// see the end of input and writes fail, as they would on the closed descriptor.
void open_missing_standard_descriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDONLY);
    if (opened == -1) _exit(exit_status::cannot_write);  // no way to run, nor to say why
    if (opened != fd) {  // lower ones are open by now, so this is not expected
      dup2(opened, fd);
      close(opened);
    }
  }
}

// True when standard output and standard error are the same file (`>log 2>&1`, one pipe).
bool errors_go_with_output() {
  struct stat out, err;
  return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
         out.st_ino == err.st_ino;
}

// ---- messages -----------------------------------------------------------------------------

void write_all(const char* text, std::size_t size) {
  while (size > 0) {
    ssize_t w = write(STDERR_FILENO, text, size);
    if (w <= 0) return;  // nothing more can be said
    text += w;
    size -= static_cast<std::size_t>(w);
  }
}

// A message on standard error starts on a line of its own where the line it would continue is
// in the middle: on a terminal whose cursor is after a prompt, say, or in the file that
// standard output writes too.
void start_message_line() {
  const bool mid_line = self.errors_on_terminal ? transcript::terminal_mid_line()
                                                : self.errors_with_output && transcript::output_mid_line();
  if (mid_line) write_all("\n", 1);
}

}  // namespace

void take_charge(const char* name) {
  open_missing_standard_descriptors();
  self.name = name;
  self.errors_on_terminal = isatty(STDERR_FILENO);
  self.errors_with_output = errors_go_with_output();
  use_output_codeset(choose_output_codeset());
  install_signal_handlers();
  std::atexit(clean_up_at_exit);
}

void close_at_exit(void (*close_window)()) { self.close_window = close_window; }

int resize_descriptor() {
  if (self.resizes[0] < 0) {
    if (pipe2(self.resizes, O_CLOEXEC | O_NONBLOCK) != 0) return self.resizes[0] = self.resizes[1] = -1;
    handle(SIGWINCH, on_resize);
  }
  return self.resizes[0];
}

bool take_resizes() {
  if (self.resizes[0] < 0) return false;
  bool any = false;
  char bytes[64];
  while (read(self.resizes[0], bytes, sizeof bytes) > 0) any = true;
  return any;
}

void flush_output() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
  const int e = errno;
  // A reader that went away (a pager quit, `| head`) is not an error to report.
  if (e != EPIPE) say(std::string("cannot write the output: ") + std::strerror(e));
  end_program(exit_status::cannot_write);
}

void say(std::string_view text) {
  start_message_line();
  const std::string line = std::string(self.name) + ": " + std::string(text) + "\n";
  write_all(line.data(), line.size());
}

void report_failure(std::string_view what, std::string_view problem) {
  flush_output();
  say(std::string(what) + ": " + std::string(problem));
}

void fail(int status, std::string_view what, std::string_view problem) {
  report_failure(what, problem);
  end_program(status);
}

void fail_on_input(std::string_view what, std::string_view problem) { fail(exit_status::bad_input, what, problem); }

void end_program(int status) { std::exit(status); }

void lost_when_closed(const char* message) { self.lost_when_closed = message; }

void end_for_closed_window() {
  if (!self.lost_when_closed) end_program(exit_status::ok);
  flush_output();
  say(self.lost_when_closed);
  end_program(exit_status::unfinished);
}

void end_now(int status, const char* message) {
  terminal::restore();
  start_message_line();
  write_all(self.name, std::strlen(self.name));
  write_all(": ", 2);
  write_all(message, std::strlen(message));
  write_all("\n", 1);
  _exit(status);
}

}  // namespace console
