#include "input.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <unistd.h>

#include "process.h"

namespace console {

// Waits until the descriptor is readable; false on timeout.
bool byte_source::wait_readable(int timeout_ms) const {
  pollfd p{fd_, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, timeout_ms);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return true;  // let read() report the problem
  }
}

int byte_source::next_byte(int timeout_ms, read_ahead ahead) {
  last_was_byte_ = false;
  if (count_ > 0) {
    --count_;
    last_was_byte_ = true;
    return buffer_[start_++];
  }
  if (ended_) return end_of_input;
  flush_output();
  if (timeout_ms >= 0 && !wait_readable(timeout_ms)) return no_byte_yet;
  const std::size_t wanted = ahead == read_ahead::one_byte ? 1 : sizeof buffer_;
  for (;;) {
    ssize_t r = read(fd_, buffer_, wanted);
    if (r > 0) {
      start_ = 1;
      count_ = static_cast<std::size_t>(r) - 1;
      last_was_byte_ = true;
      return buffer_[0];
    }
    if (r == 0) {
      ended_ = true;
      return end_of_input;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a descriptor shared in non-blocking mode
      wait_readable(-1);
      continue;
    }
    fail_on_input("cannot read the input", std::strerror(errno));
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
