// Runs a program as a child process with given standard input and environment, and collects
// what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace harness {

struct outcome {
  std::string out;
  std::string err;
  int status;  // the exit status, or 128 + the signal that ended it
  long peak_kb;  // the most memory the program held at once (its peak resident set), in KiB
};

/// Runs `program` with `args`, feeding `input` to its standard input (then closing it). `env`
/// entries ("NAME=value") are added to, or replace, the test's own environment (as
/// environment_with makes it).
outcome run(const std::string& program, const std::string& input,
            const std::vector<std::string>& env = {}, const std::vector<std::string>& args = {});

/// Runs `program` with standard output a pipe whose reader has already gone away.
outcome run_with_output_closed(const std::string& program, const std::string& input,
                               const std::vector<std::string>& env = {});

/// Runs `program` with the standard descriptors in `closed` (0, 1, 2) closed, as `<&-`,
/// `>&-` and `2>&-` leave them; the others as in run().
outcome run_with_closed(const std::string& program, const std::string& input,
                        const std::vector<int>& closed, const std::vector<std::string>& env = {});

/// Runs `program` with standard input read from the file at `path` (a device, a directory).
outcome run_with_input_from(const std::string& program, const std::string& path,
                            const std::vector<std::string>& env = {});

/// Runs `program` with standard input from a scratch file: `count` copies of `byte`, then
/// `then`. The file is written a piece at a time, so that the test holds none of it when the
/// program starts: a child's peak memory counts what it shared with the test before it became
/// the program.
outcome run_with_long_input(const std::string& program, std::size_t count, char byte,
                            const std::string& then, const std::vector<std::string>& env = {});

/// unshare(1)'s arguments that run `command` in a mount namespace of its own, where it may
/// mount, unseen by the rest of the machine: for root a mount namespace alone; for another
/// user one inside a user namespace of its own, in which it is root.
std::vector<std::string> in_mount_namespace(const std::vector<std::string>& command);

/// The environment of this process with `overrides` applied, but none of what is the caller's
/// rather than the test's: without the locale's variables (LANG, LANGUAGE, LC_*), the displays
/// (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY, SDL_VIDEODRIVER) and the session bus
/// (DBUS_SESSION_BUS_ADDRESS), and with TERM=xterm, unless `overrides` sets them.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides);

/// Ends the child process `pid` (nothing when it is -1): asks it to with SIGTERM, so that it can
/// remove what it made (sockets, lock files), and kills it with SIGKILL if it has not ended
/// within `patience_ms`. Waits for it either way; `pid` is -1 after.
void end_process(pid_t& pid, int patience_ms);

/// Exit status, or 128 + signal, from a wait() status.
int status_of(int wait_status);

/// How often the process has gone to sleep waiting so far (its voluntary context switches):
/// a process that waits without polling adds none while nothing happens. -1 when unknown.
long wake_ups(int pid);

}  // namespace harness
