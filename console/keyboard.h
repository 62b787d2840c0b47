// Waiting for one key, as a text console does: no echo, no Enter needed.
//
// getch has one wait loop (keyboard.cpp), which sleeps in sleep_until_news (wait.h). Each round
// it first has the key source pump, when one is plugged in (plomet's window); then it takes a
// byte of standard input when one is buffered, and otherwise sleeps until standard input or
// the source's descriptor has news or the source's poll interval passes, taking a byte only
// when the sleep saw standard input readable. It returns at the first key from either. The
// rest of a key that sends several bytes is awaited in the same loop, up to 30 ms for each
// byte, on standard input alone: meanwhile the source is neither pumped nor watched. When the
// source says that the window was closed, or that the display was lost, or standard input
// cannot be read, getch ends the program: as end_for_closed_window does (process.h), or with
// status no_graphics or bad_input and a message.
#pragma once

#include "support/key_news.h"

namespace console {

/// Something besides standard input that can deliver the key a wait is for, such as a window.
class key_source {
 public:
  virtual ~key_source() = default;
  /// Called as each wait begins (a window shows itself and its picture here).
  virtual void begin_wait() = 0;
  /// A descriptor that becomes readable when the source has news, or -1 for none.
  virtual int descriptor() const = 0;
  /// Milliseconds after which the source is to be pumped even without news; -1 for never.
  virtual int poll_interval_ms() const = 0;
  /// Handles what the source has pending, up to the first key press, and says what it was:
  /// nothing, a key, the window closed, or the display lost.
  virtual support::key_news pump() = 0;
  /// True when the source delivers key presses, so that the end of standard input does not
  /// end a wait.
  virtual bool delivers_keys() const = 0;
  /// After pump() said lost: the one-line message that says so.
  virtual const char* lost_message() const = 0;
};

/// Plugs a source into every following wait; nullptr unplugs it. The source must outlive its
/// use.
void set_key_source(key_source* source);

}  // namespace console

/// Waits for one key press and consumes it without echo; returns its first byte (0 for a key
/// of the key source, or at the end of input). Standard output is flushed first.
/// On a terminal only line mode and echo are off, and only during the wait; keys typed ahead
/// are kept, and only the bytes of the key are read, so that what was typed or pasted after
/// it stays in the terminal (for the shell, after the last key); a key that sends several
/// bytes (arrows, function keys, a non-ASCII letter) counts once; Ctrl-C still interrupts, also
/// in a terminal whose settings had it off (`stty raw`). The terminal's settings are restored
/// on every way out, signals included. When standard input is not a terminal one byte of it is
/// consumed, and the end of input ends the wait at once.
int getch();
