// The process: how both programs start and end. This module alone owns the program's name,
// the exit statuses, the signal handlers, the character-type locale and the order of the
// clean-up at exit (the window, then the terminal); the rest of the console and the graphics
// layer ask it.
#pragma once

#include <span>
#include <string_view>

#include "command_line.h"

namespace console {

/// The exit statuses of both programs.
namespace exit_status {
inline constexpr int ok = 0;            ///< a run to its end, or the window closed
inline constexpr int no_graphics = 1;   ///< no graphics display could be opened, or it went away
inline constexpr int bad_input = 2;     ///< a coordinate or an argument that cannot be used
inline constexpr int cannot_write = 3;  ///< standard output cannot be written
}  // namespace exit_status

struct program_info {
  const char* name;
  const char* version;
  const char* usage;  // the text of --help, several lines
  std::span<const value_option> options = {};
};

/// First thing in main: takes charge of the process (take_charge) and answers the command
/// line: --help and --version (text on standard output, status ok); the program's options
/// (their values stored); anything else, or an option without its value (a one-line error and
/// the usage on standard error, status bad_input). Returns when there is a run to do.
void start_program(int argc, char** argv, const program_info& info);

/// Opens any of standard input, output and error that is closed on /dev/null, read-only (so
/// that no library's descriptor takes its number), names the program for its messages, sets
/// the character-type locale from the environment and chooses the character set of the
/// output, ignores SIGPIPE (a write error says it instead), installs the handlers that give
/// the terminal its settings back on Ctrl-C, SIGTERM, SIGHUP, SIGQUIT and around Ctrl-Z, and
/// registers the clean-up at exit.
void take_charge(const char* name);

/// The name given to take_charge.
const char* program_name();

/// What closes the window at exit; it runs before the terminal gets its settings back.
void close_at_exit(void (*close_window)());

/// Flushes standard output. When the text cannot be written (a closed pipe, a full disk),
/// says so on standard error and ends the program with status cannot_write.
void flush_output();

/// Reports a failure on standard error ("NAME: WHAT: PROBLEM", on a line of its own), after
/// the output written so far, and returns: for a failure after which there is more to do.
void report_failure(std::string_view what, std::string_view problem);

/// Reports a failure as report_failure does and ends the program with `status`, after the
/// clean-up at exit.
[[noreturn]] void fail(int status, std::string_view what, std::string_view problem);

/// fail with status bad_input: unusable input.
[[noreturn]] void fail_on_input(std::string_view what, std::string_view problem);

/// Ends the program the ordinary way, with the clean-up at exit.
[[noreturn]] void end_program(int status);

/// Ends the program at once, for a library's fatal error handler that must not return: the
/// terminal gets its settings back, "NAME: MESSAGE" goes to standard error, and nothing else
/// runs. Async-signal-safe.
[[noreturn]] void end_now(int status, const char* message);

}  // namespace console
