// A program running in a pseudo-terminal, driven as a person at a terminal drives it.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>

namespace harness {

/// A terminal's size: in character cells, and in pixels (0 for a terminal that does not say).
struct pty_size {
  int columns = 0, rows = 0, width = 0, height = 0;
};

class pty_session {
 public:
  /// Starts `program` with `args` on a new pseudo-terminal, of `size` (0 x 0 by default). When
  /// a check of the test fails while the session runs, the session shows what the terminal
  /// showed as it ends.
  pty_session(const std::string& program, const std::vector<std::string>& args = {},
              const std::vector<std::string>& env = {}, pty_size size = {});
  ~pty_session();
  pty_session(const pty_session&) = delete;
  pty_session& operator=(const pty_session&) = delete;

  /// Types bytes at the terminal.
  void type(const std::string& keys);
  /// Reads the program's output until it contains `text` or `timeout_ms` passes; true if seen.
  bool wait_for(const std::string& text, int timeout_ms = 5000);
  /// Everything the program has written to the terminal so far.
  const std::string& output() const { return output_; }
  /// The terminal's current settings, and those it had before the program started.
  termios mode() const;
  const termios& initial_mode() const { return initial_; }
  /// Waits until the program has switched the terminal to key mode (line mode off), as it
  /// does while it waits for a key; false after `timeout_ms`.
  bool wait_key_mode(int timeout_ms = 5000);
  /// True while the program has not ended; collects output meanwhile for `ms` milliseconds.
  bool still_running_after(int ms);
  /// Polls a condition every 10 ms for up to `timeout_ms`, collecting output meanwhile (so that
  /// a program that writes is not held up); true once it holds.
  template <class F>
  bool eventually(F condition, int timeout_ms = 5000) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
      if (condition()) return true;
      still_running_after(10);
    }
    return condition();
  }
  /// Waits until the program has slept `quiet_ms` milliseconds without waking (see wake_ups
  /// in process.h): it has done what it had to and waits. False when it has not within
  /// `timeout_ms`, or has ended.
  bool settles(int quiet_ms = 50, int timeout_ms = 5000);
  /// How often the program went to sleep waiting during the next `ms` milliseconds (see
  /// wake_ups in process.h), collecting output meanwhile; -1 when it ended.
  long wake_ups_over(int ms);
  /// Waits for the end and returns the exit status or 128 + signal; -1 on timeout.
  int wait_end(int timeout_ms = 5000);
  /// Closes the terminal's other side, as when the terminal window goes away: the program's
  /// terminal hangs up. Nothing can be typed or seen after it.
  void hang_up();
  /// Sends a signal to the program.
  void signal(int sig);
  /// Gives the terminal a new size, as a terminal window resized does (the program hears
  /// SIGWINCH).
  void resize(pty_size size);
  pid_t pid() const { return pid_; }
  /// The most memory the running program has held at once so far (its peak resident set), in
  /// KiB; -1 when it is not running.
  long peak_kb() const;

 private:
  /// Reads what the terminal has, waiting up to `timeout_ms` for it; true when it read some.
  bool drain(int timeout_ms);
  std::string program_;
  bool failed_before_;  // the test had failed already when the session began
  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
  termios initial_{};
};

/// True when two terminal settings are the same in every field a program may change.
bool same_mode(const termios& a, const termios& b);

}  // namespace harness
