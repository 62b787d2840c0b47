#include "input.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "process.h"

namespace console {
namespace {

constexpr int fd = STDIN_FILENO;

unsigned char buffer[4096];
int start = 0;
int count = 0;
bool ended = false;
bool last_was_byte = false;  // what unread_byte may put back

// Waits until the descriptor is readable; false on timeout.
bool wait_readable(int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, timeout_ms);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return true;  // let read() report the problem
  }
}

}  // namespace

int next_byte(int timeout_ms) {
  last_was_byte = false;
  if (count > 0) {
    --count;
    last_was_byte = true;
    return buffer[start++];
  }
  if (ended) return end_of_input;
  flush_output();
  if (timeout_ms >= 0 && !wait_readable(timeout_ms)) return no_byte_yet;
  for (;;) {
    ssize_t r = read(fd, buffer, sizeof buffer);
    if (r > 0) {
      start = 1;
      count = static_cast<int>(r) - 1;
      last_was_byte = true;
      return buffer[0];
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno == EAGAIN) {
      wait_readable(-1);
      continue;
    }
    ended = true;
    return end_of_input;
  }
}

void unread_byte() {
  if (last_was_byte) {
    --start;
    ++count;
    last_was_byte = false;
  }
}

bool has_buffered_bytes() { return count > 0; }

std::string_view buffered_bytes() {
  return {reinterpret_cast<const char*>(buffer + start), static_cast<std::size_t>(count)};
}

bool at_end_of_input() { return ended && count == 0; }

int input_fd() { return fd; }

}  // namespace console
