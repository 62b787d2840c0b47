// The console's text as a screen shows it: what the programs write and, in between, what the
// user types, in code page 866. The text out and the reader of coordinates feed it; a window
// that shows the console subscribes to it. It also follows where the cursor of the terminal,
// and the end of the output, are: at the start of a line or in the middle of one.
#pragma once

#include <functional>
#include <string_view>

namespace console::transcript {

/// Adds what the program wrote to standard output.
void add_written(std::string_view cp866);

/// Adds what the user typed, as the reader consumed it: `typed`, the bytes as they were read
/// (what a terminal echoed), and `cp866`, the same characters for the subscriber.
void add_typed(std::string_view typed, std::string_view cp866);

/// Replaces the subscriber, which is handed everything added from now on; an empty function
/// removes it.
void subscribe(std::function<void(std::string_view cp866)> subscriber);

/// True while there is a subscriber: without one, the code page 866 text is shown to no one
/// and need not be made.
bool subscribed();

/// True when the terminal's cursor is in the middle of a line, as far as the program can
/// tell: the last character the terminal shows (the program's output when standard output is
/// a terminal, the echo of the input when standard input is one) is not a line feed. A
/// terminal echoes what is typed when it arrives, so lines typed ahead (pasted, say) were shown
/// before the text the program wrote while they waited to be read: when they are read later,
/// they do not move the cursor.
bool terminal_mid_line();

/// True when the last byte written to standard output is not a line feed (for standard error
/// that is the same file as standard output).
bool output_mid_line();

}  // namespace console::transcript
