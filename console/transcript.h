// The console's text as a screen shows it: what the programs write and, in between, what the
// user types, in the order a terminal shows them, in code page 866. The text out and the
// reader of coordinates feed it; a window that shows the console subscribes to it.
#pragma once

#include <functional>
#include <string_view>

namespace console::transcript {

/// Adds what the program wrote to standard output.
void add_written(std::string_view cp866);

/// Adds what the user typed, as the reader consumed it (a terminal echoes it).
void add_typed(std::string_view cp866);

/// Replaces the subscriber, which is handed everything added from now on; an empty function
/// removes it.
void subscribe(std::function<void(std::string_view cp866)> subscriber);

/// True when the terminal's cursor is in the middle of a line, as far as the program can
/// tell: the last character the terminal shows (the program's output when standard output is
/// a terminal, the echo of the input when standard input is one) is not a line feed.
bool terminal_mid_line();

}  // namespace console::transcript
