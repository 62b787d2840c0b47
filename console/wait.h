// The one place where the console sleeps: until standard input or a key source has news, or a
// time passes. The key wait (keyboard.cpp), the reader of coordinates, on a descriptor that is
// non-blocking, and the wait for a terminal's answer (asking.cpp) sleep here; nothing else in
// the console sleeps.
#pragma once

namespace console {

/// What ended a sleep.
struct news {
  bool input = false;      ///< the input descriptor is readable (or has hung up, or failed)
  bool timed_out = false;  ///< timeout_ms passed first
};

/// Sleeps until `input_fd` or `source_fd` (each when >= 0) has news, `timeout_ms` milliseconds
/// pass (-1: no limit), or a signal arrives (then all of news is false). News of the source
/// is only a wake-up: its caller asks the source itself what it has.
news sleep_until_news(int input_fd, int source_fd, int timeout_ms);

}  // namespace console
