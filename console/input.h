// Standard input as one buffered byte source, shared by the reading of coordinates and by the
// key wait, so that bytes read ahead for one are never lost to the other. It only reads: it
// says what a read gave, and its callers decide what that means and when to wait.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

/// How much one read may take from the descriptor when nothing is buffered.
enum class read_ahead {
  buffer,    ///< whatever is there, up to the buffer's size
  one_byte,  ///< exactly one byte: at a key wait on a terminal, so that the bytes after the
             ///< key stay in the terminal for whoever reads it next (the shell, say)
};

/// What taking the next byte gave.
struct taken {
  enum kind {
    byte,     ///< `value` is the next byte
    end,      ///< the input has ended (a terminal too that has hung up, whichever way its read
              ///< says so)
    failed,   ///< the read failed; `error` is its errno
    nothing,  ///< nothing yet: the descriptor is non-blocking (shared so by another program)
              ///< and has no byte now
  };
  kind what;
  unsigned char value = 0;
  int error = 0;
};

/// The bytes of one descriptor, read ahead into a buffer of 4 KiB.
class byte_source {
 public:
  explicit byte_source(int fd) : fd_(fd) {}
  byte_source(const byte_source&) = delete;
  byte_source& operator=(const byte_source&) = delete;

  /// The next byte: from the buffer, or else from one read of the descriptor. On a blocking
  /// descriptor with nothing there, that read blocks, so a wait that must watch other things
  /// too takes a byte only once it has seen the descriptor readable (or has_buffered_bytes).
  /// Interrupted reads are retried.
  taken take(read_ahead ahead = read_ahead::buffer) {
    if (count_ == 0) return read_more(ahead);
    --count_;
    last_was_byte_ = true;
    return {taken::byte, buffer_[start_++]};
  }

  /// Puts back the byte that take() returned last.
  void unread_byte();

  /// How many more bytes the buffer can take (with keep).
  std::size_t room() const { return sizeof buffer_ - count_; }

  /// Adds bytes that were read from the descriptor elsewhere (typed while the terminal was
  /// being asked something) after those buffered, to be taken as if read here; at most room().
  void keep(std::string_view bytes);

  /// True when bytes are waiting in the buffer (so take() will not read).
  bool has_buffered_bytes() const { return count_ > 0; }

  /// The bytes read ahead and not yet taken, without taking them.
  std::string_view buffered_bytes() const {
    return {reinterpret_cast<const char*>(buffer_ + start_), count_};
  }

  /// True once the descriptor has reported the end of input and the buffer is empty.
  bool at_end() const { return ended_ && count_ == 0; }

  /// The descriptor, for waits that watch it.
  int descriptor() const { return fd_; }

 private:
  taken read_more(read_ahead ahead);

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
