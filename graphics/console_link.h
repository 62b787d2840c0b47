// Where the graphics layer meets the console: the console's text appears on the surface, key
// waits show the window and take key presses from it, and the terminal is lent to the backend
// that draws in it. The rest of graphics/ knows nothing of the console: console_link is the
// one target of graphics/ whose layer sees console/ and links it. This header names nothing of
// the console, so that the rest may include it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace graphics {

class surface_console;
class terminal_port;

/// Gives the window a title at each of the key waits that follow: the first of `titles` at the
/// next wait, the second at the one after, and so on; after the last the title stays.
void title_key_waits(std::vector<std::string> titles);

/// Shows the console's transcript on `text` (unless it is nullptr: in the terminal, which
/// shows the text itself), plugs the window into the console's key waits (each wait shows the
/// window and its picture; a key pressed in it ends the wait; closing it ends the program:
/// with status ok, unless the run was to keep a picture), and has the window closed at exit.
/// `text` must outlive the program's waits.
void link_to_console(surface_console* text);

/// The terminal the program runs in, as the console lends it: standard output to write to,
/// questions asked in key mode with what is typed meanwhile kept as input, its size, and the
/// signal that it changed.
terminal_port& console_terminal();

/// A value from outside (an environment variable's) as the console's messages show it: escaped
/// and cut as any outside input, for a line written with the console's text (code page 866).
std::string shown_from_outside(std::string_view value);

/// Ends the program at once for a display connection that broke inside a library that cannot
/// go on (Xlib): the terminal gets its settings back, "NAME: MESSAGE" goes to standard error,
/// and the status is no_graphics.
[[noreturn]] void end_for_lost_display(const char* message);

}  // namespace graphics
