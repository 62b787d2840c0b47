#include "keyboard.h"

#include <poll.h>

#include "input.h"
#include "process.h"
#include "terminal.h"
#include "text.h"

namespace console {
namespace {

key_source* source = nullptr;

// ---- keys that send several bytes --------------------------------------------------------

// How long the rest of an escape sequence may take to arrive after its first byte.
constexpr int sequence_ms = 30;

// Standard input at a key wait on a terminal: read a byte at a time, so that the program takes
// exactly the bytes of the keys it waits for and whatever was typed or pasted after them stays
// in the terminal.
int key_byte(int timeout_ms) { return standard_input().next_byte(timeout_ms, read_ahead::one_byte); }

// Consumes the rest of the key whose first byte is `first`.
void finish_key(int first) {
  if (first == 0x1b) {
    int c = key_byte(sequence_ms);
    if (c == '[') {
      // CSI: parameters and intermediates, then one final byte; the Linux console's F1-F5
      // are ESC [ [ A..E.
      c = key_byte(sequence_ms);
      if (c == '[') c = key_byte(sequence_ms);
      while (c >= 0 && !(c >= 0x40 && c <= 0x7e)) c = key_byte(sequence_ms);
    } else if (c == 'O') {
      key_byte(sequence_ms);  // SS3: one more byte
    }
    // Any other byte after ESC is Alt with that key: consumed with it.
    return;
  }
  if (first >= 0xc2 && first <= 0xf4 && utf8_output()) {
    int more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
    while (more-- > 0) {
      int c = key_byte(sequence_ms);
      if (c < 0) return;
      if ((c & 0xc0) != 0x80) {
        standard_input().unread_byte();  // not a continuation: the start of the next key
        return;
      }
    }
  }
}

// ---- the wait ----------------------------------------------------------------------------

struct key {
  pumped what;  // key, or how the source ended the wait
  int byte;     // the key's first byte from standard input, 0 otherwise
};

// A key from standard input whose first byte is c.
key from_input(int c, bool key_mode) {
  if (key_mode) finish_key(c);
  return {pumped::key, c};
}

// Sleeps until standard input or the source has news (or the source's interval passes, or a
// signal comes); true when standard input became readable.
bool input_woke(bool watch_input) {
  pollfd fds[2];
  int n = 0;
  if (watch_input) fds[n++] = {standard_input().descriptor(), POLLIN, 0};
  const int source_fd = source ? source->descriptor() : -1;
  if (source_fd >= 0) fds[n++] = {source_fd, POLLIN, 0};
  const int r = poll(fds, n, source ? source->poll_interval_ms() : -1);
  return r > 0 && watch_input && fds[0].revents;
}

key wait_for_key(bool key_mode) {
  byte_source& in = standard_input();
  const read_ahead ahead = key_mode ? read_ahead::one_byte : read_ahead::buffer;
  for (;;) {
    // The source first: events it has already taken in do not wake a poll.
    if (source) {
      const pumped p = source->pump();
      if (p != pumped::nothing) return {p, 0};
    }
    const bool input_open = !in.at_end();
    if (input_open && in.has_buffered_bytes()) return from_input(in.next_byte(), key_mode);
    // At the end of input a wait ends at once, unless the source goes on delivering keys.
    if (!input_open && !(source && source->delivers_keys())) return {pumped::key, 0};
    if (input_woke(input_open)) {
      const int c = in.next_byte(0, ahead);
      // no_byte_yet: only a state change; end of input: looked at again above.
      if (c >= 0) return from_input(c, key_mode);
    }
  }
}

}  // namespace

void set_key_source(key_source* plugged) { source = plugged; }

}  // namespace console

int getch() {
  using namespace console;
  flush_output();
  if (source) source->begin_wait();
  // A terminal that refuses key mode is read as any other input: a byte is a key, and the
  // end of input (a terminal that hung up gives it at once) ends the wait.
  const bool key_mode = terminal::save() && terminal::enter_key_mode();
  const key k = wait_for_key(key_mode);
  if (key_mode) terminal::leave_key_mode();
  switch (k.what) {
    case pumped::closed:
      end_program(exit_status::ok);
    case pumped::lost:
      end_now(exit_status::no_graphics, source->lost_message());
    case pumped::nothing:
    case pumped::key:
      break;
  }
  return k.byte;
}
