#include "asking.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <unistd.h>

#include "input.h"
#include "terminal.h"
#include "text.h"
#include "wait.h"

namespace console {
namespace {

// `typed` as the terminal echoes what is typed: as it is, but for control characters, which it
// shows as ^X (and DEL as ^?); a line feed (Enter) ends the line.
std::string echo_of(std::string_view typed) {
  std::string shown;
  for (const char c : typed) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\t' || u >= 0x20) {
      if (u == 0x7f)
        shown += "^?";
      else
        shown += c;
    } else {
      shown += '^';
      shown += static_cast<char>(u + 64);
    }
  }
  return shown;
}

}  // namespace

asked ask_terminal(std::string_view query, const answer_taker& take, const answer_finisher& finish, int timeout_ms) {
  if (!terminal::input_is_output() || !terminal::save()) return asked::cannot_ask;
  const bool echoing = terminal::echoes();
  if (!terminal::enter_key_mode()) return asked::cannot_ask;
  put_bytes(query);
  byte_source& in = standard_input();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string typed;
  bool done = false;
  // Reads what comes back, waiting at most `wait_ms` for it; false at the end of the input,
  // a failure, or when nothing came. Never more than the input's buffer can keep of what was
  // typed.
  auto read_some = [&](int wait_ms) {
    if (in.room() <= typed.size()) return false;
    const news woke = sleep_until_news(in.descriptor(), -1, wait_ms);
    if (woke.timed_out) return false;
    if (!woke.input) return true;  // a signal: wait again for what is left of the time
    char bytes[256];
    const std::size_t wanted = std::min(sizeof bytes, in.room() - typed.size());
    const ssize_t n = read(in.descriptor(), bytes, wanted);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;  // the end, or a failure: the reader will see it for itself
    done = take(std::string_view(bytes, static_cast<std::size_t>(n)), typed);
    return true;
  };
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !read_some(static_cast<int>(left.count()) + 1)) break;
  }
  // What was typed right after the last answer, while the terminal still echoes nothing.
  while (done && read_some(0)) {
  }
  finish(typed);
  // Echoed before the terminal echoes again itself, so that what is typed next comes after it.
  if (echoing && !typed.empty()) put_bytes(echo_of(typed));
  terminal::leave_key_mode();
  in.keep(typed);
  return done ? asked::answered : asked::timed_out;
}

}  // namespace console
