// The terminal's settings. They are saved once, at the first key wait on a terminal; key mode
// (no line editing, no echo, Ctrl-C on) is on only while a wait is in progress, and the saved
// settings come back on every way out. The process module calls restore and the Ctrl-Z pair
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

/// Ctrl-Z: hands the saved settings to the shell while the program is stopped, and takes key
/// mode back on resumption when a wait is in progress.
void hand_back();
void take_back();

}  // namespace console::terminal
