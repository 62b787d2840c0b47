#include "input.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace console {
namespace {

// A terminal whose other side has gone (the terminal window closed, the line dropped) ends its
// input, but the kernel says so in two ways: a read gives 0 once the terminal is hung up, and
// EIO in the moment before, while the other side is closed and the hang-up is still on its
// way. Either way poll says POLLHUP; an EIO without it (a read from a background job that may
// not read, say) is a failure.
bool hung_up(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

}  // namespace

// take() with nothing buffered: one read.
taken byte_source::read_more(read_ahead ahead) {
  last_was_byte_ = false;
  if (ended_) return {taken::end};
  const std::size_t wanted = ahead == read_ahead::one_byte ? 1 : sizeof buffer_;
  for (;;) {
    const ssize_t r = read(fd_, buffer_, wanted);
    if (r > 0) {
      start_ = 1;
      count_ = static_cast<std::size_t>(r) - 1;
      last_was_byte_ = true;
      return {taken::byte, buffer_[0]};
    }
    if (r == 0 || (errno == EIO && hung_up(fd_))) {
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

void byte_source::keep(std::string_view bytes) {
  if (bytes.empty()) return;
  // The buffered bytes to the front, then the new ones after them.
  for (std::size_t i = 0; i < count_; ++i) buffer_[i] = buffer_[start_ + i];
  start_ = 0;
  const std::size_t n = std::min(bytes.size(), sizeof buffer_ - count_);
  for (std::size_t i = 0; i < n; ++i) buffer_[count_ + i] = static_cast<unsigned char>(bytes[i]);
  count_ += n;
  last_was_byte_ = false;
}

byte_source& standard_input() {
  static byte_source in(STDIN_FILENO);
  return in;
}

}  // namespace console
