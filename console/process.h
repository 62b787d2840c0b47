// The process: how both programs start and end. This module alone owns the program's name,
// the exit statuses, the standard descriptors, the signal handlers (also the one that hears
// the terminal's window change size) and the order of the clean-up at exit (the window, then
// the terminal); the rest of the console and the graphics layer ask it.
//
// The places that decide to end the program, and the only ones:
//   - each program's main, at the end of a run (ok), or after the message that no graphics
//     display can be opened (no_graphics);
//   - start_program (command_line.h): --help and --version (ok), a wrong argument (bad_input);
//   - the point dialogue (report/): a coordinate that cannot be read, or a read of standard
//     input that fails (bad_input, through fail_on_input);
//   - getch (keyboard.h): the window closed (through end_for_closed_window: ok, or unfinished
//     when the run was to keep a picture), the display lost (no_graphics, through end_now), a
//     read of standard input that fails (bad_input);
//   - flush_output: standard output that cannot be written (cannot_write);
//   - plomet's main: --png and --svg naming one file (bad_input), a picture file
//     that cannot be created, checked at start (through fail), and pictures that cannot be
//     written at the end (cannot_write, after report_failure);
//   - the X connection's I/O error handler (graphics/window/x11/connection.cpp), which Xlib
//     does not let return, through graphics/console_link's end_for_lost_display (no_graphics,
//     end_now; before that is given to it, with its own _Exit);
//   - the handlers of the ending signals, which end it by the signal itself;
//   - take_charge, when not even /dev/null can be opened for a closed standard descriptor.
// Everything else returns what happened, and its caller decides.
#pragma once

#include <string_view>

namespace console {

/// The exit statuses of both programs.
namespace exit_status {
inline constexpr int ok = 0;            ///< a run to its end, or the window closed where nothing is lost
inline constexpr int no_graphics = 1;   ///< no graphics display could be opened, or it went away
inline constexpr int bad_input = 2;     ///< a coordinate or an argument that cannot be used
inline constexpr int cannot_write = 3;  ///< standard output, or a picture file, cannot be written
inline constexpr int unfinished = 4;    ///< the window closed before the picture asked for was kept
}  // namespace exit_status

/// First thing in main (start_program calls it): opens any of standard input, output and
/// error that is closed on /dev/null, read-only (so that no library's descriptor takes its
/// number), names the program for its messages, sets the character-type locale from the
/// environment and chooses the character set of the output (see text.h), ignores SIGPIPE and
/// SIGXFSZ (a write error, EPIPE or EFBIG, says it instead), installs the handlers that give
/// the terminal its settings back on Ctrl-C, SIGTERM, SIGHUP, SIGQUIT and around Ctrl-Z, and
/// registers the clean-up at exit.
void take_charge(const char* name);

/// What closes the window at exit; it runs before the terminal gets its settings back.
void close_at_exit(void (*close_window)());

/// A descriptor that becomes readable when the terminal's window changes size (SIGWINCH,
/// whose handler is installed by the first call); -1 when none can be made.
int resize_descriptor();

/// True when the terminal's window has changed size since the last call (or since the first
/// call of resize_descriptor); empties the descriptor.
bool take_resizes();

/// Flushes standard output. When the text cannot be written (a closed pipe, a full disk),
/// says so on standard error and ends the program with status cannot_write.
void flush_output();

/// Writes a message on standard error: "NAME: " and `text`, on a line of its own (after a
/// line feed when the terminal's cursor, or the output that standard error shares its file
/// with, is in the middle of a line). `text` goes out as it is, so the caller makes what came
/// from outside (an argument, a file name, a word of the input) a message's text, with
/// from_outside (text.h) or printable (printable.h); the programs' own texts and the reasons
/// the system and the libraries give (strerror's, in the C locale of messages that the
/// programs keep) are printable ASCII.
void say(std::string_view text);

/// Reports a failure on standard error ("NAME: WHAT: PROBLEM", with say, which takes both as
/// they are), after the output written so far, and returns: for a failure after which there
/// is more to do.
void report_failure(std::string_view what, std::string_view problem);

/// Reports a failure as report_failure does and ends the program with `status`, after the
/// clean-up at exit.
[[noreturn]] void fail(int status, std::string_view what, std::string_view problem);

/// fail with status bad_input: unusable input.
[[noreturn]] void fail_on_input(std::string_view what, std::string_view problem);

/// Ends the program the ordinary way, with the clean-up at exit.
[[noreturn]] void end_program(int status);

/// What is lost when the window is closed before the run ends, for a run that keeps its work at
/// the end: from now on closing the window says "NAME: MESSAGE" and ends with status
/// unfinished. Until then (and with nullptr) closing it ends the run with status ok.
void lost_when_closed(const char* message);

/// Ends the program for the window closed by the user, as lost_when_closed says.
[[noreturn]] void end_for_closed_window();

/// Ends the program at once, for a library's fatal error handler that must not return: the
/// terminal gets its settings back, "NAME: MESSAGE" goes to standard error (MESSAGE is the
/// program's own text, written as it is), and nothing else runs. Async-signal-safe.
[[noreturn]] void end_now(int status, const char* message);

}  // namespace console
