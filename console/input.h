// Standard input as one buffered byte source, shared by the reading of coordinates and by the
// key wait, so that bytes read ahead for one are never lost to the other.
#pragma once

#include <string_view>

namespace console {

inline constexpr int end_of_input = -1;
inline constexpr int no_byte_yet = -2;

/// The next byte of standard input, or end_of_input. A negative timeout blocks; otherwise,
/// when nothing arrives within timeout_ms milliseconds, returns no_byte_yet. Standard output
/// is flushed before the call blocks. Interrupted reads are retried.
int next_byte(int timeout_ms = -1);

/// Puts back the byte that next_byte returned last.
void unread_byte();

/// True when bytes are waiting in the buffer (so next_byte will not block).
bool has_buffered_bytes();

/// The bytes read ahead and not yet taken, without taking them.
std::string_view buffered_bytes();

/// True once standard input has reported end of input (or an error).
bool at_end_of_input();

/// The descriptor behind the source, for waits that watch it together with others.
int input_fd();

}  // namespace console
