// Waiting for one key, as a text console does: no echo, no Enter needed.
#pragma once

namespace console {

/// Something besides standard input that can deliver the key a wait is for, such as a window.
/// The console knows only this interface; the source plugs itself in with set_key_source.
struct key_source {
  void* context;
  /// Called as each wait begins (a window shows itself and its picture here).
  void (*begin_wait)(void* context);
  /// A descriptor that becomes readable when the source has news, or -1 for none.
  int (*descriptor)(void* context);
  /// Milliseconds after which take_key is to be asked even without news; -1 for never.
  int (*timeout_ms)(void* context);
  /// Handles what the source has pending; true when that included a key press.
  bool (*take_key)(void* context);
  /// True when the source delivers key presses, so that the end of standard input does not
  /// end a wait.
  bool delivers_keys;
};

/// Plugs a source into every following wait; nullptr unplugs it. The source must outlive its
/// use.
void set_key_source(const key_source* plugged);

/// Gives the terminal its saved settings back if a wait has changed them, for a program that
/// must end at once (safe to call from a signal handler).
void restore_terminal();

}  // namespace console

/// Waits for one key press and consumes it without echo; returns its first byte (0 for a key
/// of the key source, or at the end of input). Standard output is flushed first.
/// On a terminal only line mode and echo are off, and only during the wait; keys typed ahead
/// are kept; a key that sends several bytes (arrows, function keys, a non-ASCII letter) counts
/// once; Ctrl-C still interrupts. The terminal's settings are restored on every way out,
/// signals included. When standard input is not a terminal one byte of it is consumed, and
/// the end of input ends the wait at once.
int getch();
