#include "process.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <string>

#include "command_line.h"
#include "terminal.h"
#include "text.h"
#include "transcript.h"

namespace console {
namespace {

// ---- what the process is ------------------------------------------------------------------

struct process {
  const char* name = "";
  bool errors_on_terminal = false;  // standard error is a terminal
  void (*close_window)() = nullptr;
  struct sigaction stop_action {};  // the Ctrl-Z handler, put back after each resumption
};

process self;

void clean_up_at_exit() {
  if (self.close_window) self.close_window();
  terminal::restore();
}

// ---- signals ------------------------------------------------------------------------------

// Ending signals: the terminal's settings back, then the signal's default action, so that the
// parent sees the right status.
void on_ending_signal(int sig) {
  terminal::restore();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered when the handler returns
}

// Ctrl-Z: the shell gets the settings back while the program is stopped; on resumption a wait
// in progress goes back to key mode.
void on_stop(int) {
  int saved_errno = errno;
  terminal::hand_back();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &self.stop_action, nullptr);
  terminal::take_back();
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
  struct sigaction a {};
  a.sa_handler = handler;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESTART;
  if (installed) *installed = a;  // before the handler can run
  sigaction(sig, &a, nullptr);
}

void install_signal_handlers() {
  // A reader that goes away makes writes fail with EPIPE, which flush_output reports.
  std::signal(SIGPIPE, SIG_IGN);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) handle(sig, on_ending_signal);
  handle(SIGTSTP, on_stop, &self.stop_action);
  handle(SIGCONT, on_continue);
}

// ---- the output's character set ----------------------------------------------------------

// The character set named in a locale's name ("en_US.UTF-8" -> "UTF-8"), from the variables
// that set LC_CTYPE, in their order; empty when the name gives none.
std::string codeset_in_locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (!name || !*name) continue;
    std::string n = name;
    std::size_t dot = n.find('.');
    if (dot == std::string::npos) return {};
    return n.substr(dot + 1, n.find('@', dot) - dot - 1);
  }
  return {};
}

// Sets LC_CTYPE from the environment and chooses the output's character set: the locale's own
// when it loads; the one its name says when it is not installed; and for the C locale, which
// is plain ASCII, UTF-8 on a terminal (what nearly every terminal speaks) and the programs'
// own code page 866 bytes in a pipe or a file.
std::string choose_output_codeset() {
  std::string codeset;
  if (std::setlocale(LC_CTYPE, ""))
    codeset = nl_langinfo(CODESET);
  else
    codeset = codeset_in_locale_name();
  if (codeset.empty() || codeset == "ANSI_X3.4-1968")
    codeset = isatty(STDOUT_FILENO) ? "UTF-8" : "CP866";
  return codeset;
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

// ---- messages -----------------------------------------------------------------------------

void write_all(const char* text, std::size_t size) {
  while (size > 0) {
    ssize_t w = write(STDERR_FILENO, text, size);
    if (w <= 0) return;  // nothing more can be said
    text += w;
    size -= static_cast<std::size_t>(w);
  }
}

// A message on standard error starts on a line of its own on a terminal whose cursor is in
// the middle of one (after a prompt, say).
void start_message_line() {
  if (self.errors_on_terminal && transcript::terminal_mid_line()) write_all("\n", 1);
}

}  // namespace

void take_charge(const char* name) {
  open_missing_standard_descriptors();
  self.name = name;
  self.errors_on_terminal = isatty(STDERR_FILENO);
  use_output_codeset(choose_output_codeset().c_str());
  install_signal_handlers();
  std::atexit(clean_up_at_exit);
}

void start_program(int argc, char** argv, const program_info& info) {
  take_charge(info.name);
  const command c = parse_command_line(argc, argv, info.options);
  switch (c.what) {
    case command::run:
      return;
    case command::help:
      std::fputs(info.usage, stdout);
      flush_output();
      end_program(exit_status::ok);
    case command::version:
      std::printf("%s %s\n", info.name, info.version);
      flush_output();
      end_program(exit_status::ok);
    case command::unexpected:
      std::fprintf(stderr, "%s: unexpected argument '%s'%s\n", info.name, c.argument.c_str(),
                   info.options.empty() ? " (the program takes none)" : "");
      std::fputs(info.usage, stderr);
      end_program(exit_status::bad_input);
    case command::missing_value:
      for (const value_option& o : info.options)
        if (c.argument == o.name) std::fprintf(stderr, "%s: option '%s' needs a %s\n", info.name, o.name, o.value_name);
      std::fputs(info.usage, stderr);
      end_program(exit_status::bad_input);
  }
}

const char* program_name() { return self.name; }

void close_at_exit(void (*close_window)()) { self.close_window = close_window; }

void flush_output() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
  const int e = errno;
  // A reader that went away (a pager quit, `| head`) is not an error to report.
  if (e != EPIPE) {
    start_message_line();
    std::fprintf(stderr, "%s: cannot write the output: %s\n", self.name, std::strerror(e));
  }
  end_program(exit_status::cannot_write);
}

void report_failure(std::string_view what, std::string_view problem) {
  flush_output();
  start_message_line();
  std::fprintf(stderr, "%s: %.*s: %.*s\n", self.name, static_cast<int>(what.size()), what.data(),
               static_cast<int>(problem.size()), problem.data());
}

void fail(int status, std::string_view what, std::string_view problem) {
  report_failure(what, problem);
  end_program(status);
}

void fail_on_input(std::string_view what, std::string_view problem) { fail(exit_status::bad_input, what, problem); }

void end_program(int status) { std::exit(status); }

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
