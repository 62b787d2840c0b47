/*
 * Refills an empty buffer with one successful read, hands out the first byte at once and keeps it
 * in place so that it can be put back.
 */
#include "input.h"

#include <cerrno>

#include <unistd.h>

namespace console {

// take() with nothing buffered: one read.
taken byte_source::read_more(read_ahead ahead) {
  last_was_byte_ = false;
  if (ended_) return {taken::end};
  const std::size_t wanted = ahead == read_ahead::one_byte ? 1 : sizeof buffer_;
  for (;;) {
    const ssize_t r = read(fd_, buffer_, wanted);
    if (r > 0) {
      // Byte 0 is already handed out, so a read of 5 bytes leaves 4 counted from index 1;
      // unread_byte can still step back to 0.
      start_ = 1;
      count_ = static_cast<std::size_t>(r) - 1;
      last_was_byte_ = true;
      return {taken::byte, buffer_[0]};
    }
    if (r == 0) {
      // Remembered, so that later calls report the end without reading again.
      ended_ = true;
      return {taken::end};
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {taken::nothing};
    return {taken::failed, 0, errno};
  }
}

void byte_source::unread_byte() {
  if (last_was_byte_) {
    --start_;
    ++count_;
    last_was_byte_ = false;
  }
}

byte_source& standard_input() {
  static byte_source in(STDIN_FILENO);
  return in;
}

}  // namespace console
