// The terminal's settings. They are saved once, at the first key wait on a terminal (or the
// first question asked of it); key mode (no line editing, no echo, Ctrl-C on) is on only while
// a wait or a question is in progress, and the saved settings come back on every way out. And
// what the terminal is: its size, and whether standard input and output are on it. The process module calls restore and the Ctrl-Z pair
// from its signal handlers, so those three are async-signal-safe.
#pragma once

namespace console::terminal {

/// Saves the settings the first time standard input is found to be a terminal. False when it
/// is not one.
bool save();

/// Line editing and echo off and Ctrl-C on (in a terminal too that had it off), for one key
/// wait; false when the terminal refuses (it has hung up, say), and then nothing changed. And
/// back to the saved settings after the wait.
bool enter_key_mode();
void leave_key_mode();

/// Gives the saved settings back if a wait has changed them.
void restore();

/// True when the saved settings echo what is typed (the terminal's own, before key mode).
bool echoes();

/// True when standard output is a terminal.
bool output_is_terminal();

/// Standard input and standard output are one terminal, which can be asked something on the
/// one and answers on the other.
bool input_is_output();

/// The terminal's window: in character cells, and in pixels where the terminal says (0 where
/// it does not, or standard output is no terminal).
struct window_size {
  int columns = 0, rows = 0;
  int width = 0, height = 0;
};
window_size size();

/// Ctrl-Z: hands the saved settings to the shell while the program is stopped, and takes key
/// mode back on resumption when a wait is in progress.
void hand_back();
void take_back();

}  // namespace console::terminal
