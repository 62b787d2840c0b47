/*
 * Sleeps in a single poll call and turns its result into news.
 */
#include "wait.h"

#include <poll.h>

namespace console {

news sleep_until_news(int input_fd, int source_fd, int timeout_ms) {
  pollfd fds[2];
  int n = 0;
  if (input_fd >= 0) fds[n++] = {input_fd, POLLIN, 0};
  if (source_fd >= 0) fds[n++] = {source_fd, POLLIN, 0};
  const int r = poll(fds, static_cast<nfds_t>(n), timeout_ms);
  news woke;
  if (r == 0) woke.timed_out = true;
  if (r <= 0) return woke;
  // With input_fd negative, fds[0] is the source; revents can also hold POLLHUP or POLLERR,
  // unasked.
  if (input_fd >= 0) woke.input = fds[0].revents != 0;
  return woke;
}

}  // namespace console
