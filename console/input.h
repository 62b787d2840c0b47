// Standard input as one buffered byte source, shared by the reading of coordinates and by the
// key wait, so that bytes read ahead for one are never lost to the other.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

inline constexpr int end_of_input = -1;
inline constexpr int no_byte_yet = -2;

/// How much one read may take from the descriptor when nothing is buffered.
enum class read_ahead {
  buffer,    ///< whatever is there, up to the buffer's size
  one_byte,  ///< exactly one byte: at a key wait on a terminal, so that the bytes after the
             ///< key stay in the terminal for whoever reads it next (the shell, say)
};

/// The bytes of one descriptor, read ahead into a buffer of 4 KiB.
class byte_source {
 public:
  explicit byte_source(int fd) : fd_(fd) {}
  byte_source(const byte_source&) = delete;
  byte_source& operator=(const byte_source&) = delete;

  /// The next byte, or end_of_input. A negative timeout blocks; otherwise, when nothing
  /// arrives within timeout_ms milliseconds, returns no_byte_yet. Standard output is flushed
  /// before the call blocks. Interrupted reads are retried. A read that fails ends the
  /// program: "NAME: cannot read the input: REASON", status bad_input.
  int next_byte(int timeout_ms = -1, read_ahead ahead = read_ahead::buffer);

  /// Puts back the byte that next_byte returned last.
  void unread_byte();

  /// True when bytes are waiting in the buffer (so next_byte will not block).
  bool has_buffered_bytes() const { return count_ > 0; }

  /// The bytes read ahead and not yet taken, without taking them.
  std::string_view buffered_bytes() const {
    return {reinterpret_cast<const char*>(buffer_ + start_), count_};
  }

  /// True once the descriptor has reported the end of input and the buffer is empty.
  bool at_end() const { return ended_ && count_ == 0; }

  /// The descriptor, for waits that watch it together with others.
  int descriptor() const { return fd_; }

 private:
  bool wait_readable(int timeout_ms) const;

  int fd_;
  unsigned char buffer_[4096];
  std::size_t start_ = 0;
  std::size_t count_ = 0;
  bool ended_ = false;
  bool last_was_byte_ = false;  // what unread_byte may put back
};

/// Standard input, as both programs read it.
byte_source& standard_input();

}  // namespace console
