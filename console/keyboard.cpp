#include "keyboard.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "input.h"
#include "text.h"

namespace console {
namespace {

const key_source* source = nullptr;

// ---- the terminal's mode ----------------------------------------------------------------
//
// The settings are saved once, at the first wait on a terminal. Key mode is on only while a
// wait is in progress; every way out of the program restores the saved settings.

termios saved_mode;
termios key_mode;
bool saved = false;
volatile std::sig_atomic_t in_key_mode = 0;

void apply(const termios& mode) { tcsetattr(STDIN_FILENO, TCSANOW, &mode); }

void restore_at_exit() {
  if (in_key_mode) {
    in_key_mode = 0;
    apply(saved_mode);
  }
}

// Ending signals: restore the settings, then end by the signal's default action so that the
// parent sees the right status.
void on_ending_signal(int sig) {
  if (in_key_mode) apply(saved_mode);
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered when the handler returns
}

struct sigaction stop_action;

// Ctrl-Z: the shell gets the settings back while the program is stopped; on resumption a
// wait in progress goes back to key mode.
void on_stop(int) {
  int saved_errno = errno;
  bool was_waiting = in_key_mode;
  if (was_waiting) apply(saved_mode);
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &stop_action, nullptr);
  if (was_waiting) apply(key_mode);
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  if (in_key_mode) apply(key_mode);
  errno = saved_errno;
}

// Installs a handler unless the signal was ignored when the program started (nohup, a
// background job): an ignored signal stays ignored.
void handle(int sig, void (*handler)(int), struct sigaction* installed = nullptr) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction a{};
  a.sa_handler = handler;
  sigemptyset(&a.sa_mask);
  a.sa_flags = 0;  // no SA_RESTART: poll() and read() return EINTR and are retried
  sigaction(sig, &a, nullptr);
  if (installed) *installed = a;
}

bool save_terminal_mode() {
  if (saved) return true;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
  key_mode = saved_mode;
  key_mode.c_lflag &= ~(ICANON | ECHO);
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  saved = true;
  std::atexit(restore_at_exit);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) handle(sig, on_ending_signal);
  handle(SIGTSTP, on_stop, &stop_action);
  handle(SIGCONT, on_continue);
  return true;
}

void enter_key_mode() {
  in_key_mode = 1;
  apply(key_mode);
}

void leave_key_mode() {
  apply(saved_mode);
  in_key_mode = 0;
}

// ---- keys that send several bytes --------------------------------------------------------

// How long the rest of an escape sequence may take to arrive after its first byte.
constexpr int sequence_ms = 30;

bool utf8_locale() {
  static bool utf8 = [] {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  }();
  return utf8;
}

// Consumes the rest of the key whose first byte is `first`.
void finish_key(int first) {
  if (first == 0x1b) {
    int c = next_byte(sequence_ms);
    if (c == '[') {
      // CSI: parameters and intermediates, then one final byte; the Linux console's F1-F5
      // are ESC [ [ A..E.
      c = next_byte(sequence_ms);
      if (c == '[') c = next_byte(sequence_ms);
      while (c >= 0 && !(c >= 0x40 && c <= 0x7e)) c = next_byte(sequence_ms);
    } else if (c == 'O') {
      next_byte(sequence_ms);  // SS3: one more byte
    }
    // Any other byte after ESC is Alt with that key: consumed with it.
    return;
  }
  if (first >= 0xc2 && first <= 0xf4 && utf8_locale()) {
    int more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
    while (more-- > 0) {
      int c = next_byte(sequence_ms);
      if (c < 0) return;
      if ((c & 0xc0) != 0x80) {
        unread_byte();  // not a continuation: the start of the next key
        return;
      }
    }
  }
}

// ---- the wait ---------------------------------------------------------------------------

enum class woke { input, other };

// Waits for standard input or the key source, whichever has something first.
woke wait_for_either(bool watch_input) {
  int source_fd = source ? source->descriptor(source->context) : -1;
  int timeout = source ? source->timeout_ms(source->context) : -1;
  pollfd fds[2];
  int n = 0;
  if (watch_input) fds[n++] = {input_fd(), POLLIN, 0};
  if (source_fd >= 0) fds[n++] = {source_fd, POLLIN, 0};
  int r = poll(fds, n, timeout);
  if (r > 0 && watch_input && fds[0].revents) return woke::input;
  return woke::other;  // the source's news, a time-out or a signal: look again
}

int wait_for_key(bool terminal) {
  for (;;) {
    // The source first: events it has already taken in do not wake a poll.
    if (source && source->take_key(source->context)) return 0;
    bool input_open = !at_end_of_input();
    if (input_open && has_buffered_bytes()) {
      int c = next_byte();
      if (terminal) finish_key(c);
      return c;
    }
    if (!input_open && !(source && source->delivers_keys)) return 0;
    if (!source) {
      int c = next_byte();
      if (c < 0) return 0;
      if (terminal) finish_key(c);
      return c;
    }
    if (wait_for_either(input_open) == woke::input) {
      int c = next_byte(0);
      // no_byte_yet: only a state change; end of input: the source goes on alone.
      if (c >= 0) {
        if (terminal) finish_key(c);
        return c;
      }
    }
  }
}

int wait_one_key() {
  flush_output();
  if (source) source->begin_wait(source->context);
  bool terminal = save_terminal_mode();
  if (terminal) enter_key_mode();
  int key = wait_for_key(terminal);
  if (terminal) leave_key_mode();
  return key;
}

}  // namespace

void set_key_source(const key_source* plugged) { source = plugged; }

void restore_terminal() { restore_at_exit(); }

}  // namespace console

int getch() { return console::wait_one_key(); }
