#include "keyboard.h"

#include <cstring>
#include <optional>

#include "input.h"
#include "process.h"
#include "terminal.h"
#include "text.h"
#include "wait.h"

namespace console {
namespace {

key_source* source = nullptr;

// ---- keys that send several bytes --------------------------------------------------------

// How long the next byte of a key may take to arrive after the one before.
constexpr int sequence_ms = 30;

// The bytes of one key from a terminal, fed one at a time after its first: an escape sequence
// (CSI with its parameters and final byte, the Linux console's F1-F5 as ESC [ [ A..E, SS3 and
// one byte, or Alt with a key), or the continuation bytes of a UTF-8 character.
class key_bytes {
 public:
  enum verdict {
    more,      ///< the byte belongs to the key, and more are to come
    complete,  ///< the byte ends the key
    not_mine,  ///< the byte does not belong to the key: it begins the next one
  };

  key_bytes(unsigned char first, bool utf8) {
    if (first == 0x1b)
      state_ = after_escape;
    else if (utf8 && first >= 0xc2 && first <= 0xf4)
      continuations_ = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
  }

  /// True when the first byte was the whole key.
  bool whole() const { return state_ == character && continuations_ == 0; }

  verdict take(unsigned char c) {
    const bool final_byte = c >= 0x40 && c <= 0x7e;
    switch (state_) {
      case after_escape:
        if (c == '[') return state_ = control_first, more;
        if (c == 'O') return state_ = single_shift, more;
        return complete;  // Alt with that key: consumed with it
      case control_first:
        if (c == '[') return state_ = control, more;
        return final_byte ? complete : (state_ = control, more);
      case control:
        return final_byte ? complete : more;
      case single_shift:
        return complete;
      case character:
        if ((c & 0xc0) != 0x80) return not_mine;
        return --continuations_ > 0 ? more : complete;
    }
    return complete;
  }

 private:
  enum { character, after_escape, control_first, control, single_shift } state_ = character;
  int continuations_ = 0;
};

// ---- the wait ----------------------------------------------------------------------------

using support::key_news;

// What ended the wait: a key, the source's news, or standard input's failure.
struct key {
  key_news what;
  int byte = 0;   // a key: its first byte from standard input, 0 for one of the source
  int error = 0;  // unreadable: the read's errno
};

// The wait's one loop. While a key from standard input is unfinished, it watches standard input
// alone, each byte for sequence_ms at most; otherwise standard input and the source, pumping the
// source whenever it may have news. Standard input is read only when it has buffered bytes or
// the sleep saw it readable, so the wait never blocks in a read.
key wait_for_key(bool key_mode) {
  byte_source& in = standard_input();
  const read_ahead ahead = key_mode ? read_ahead::one_byte : read_ahead::buffer;
  int first = 0;
  std::optional<key_bytes> unfinished;  // the key from standard input whose rest is awaited
  for (;;) {
    // The source first: events it has already taken in do not wake a sleep.
    if (source && !unfinished) {
      const key_news said = source->pump();
      if (said != key_news::nothing) return {said};
    }
    const bool input_open = !in.at_end();
    if (!in.has_buffered_bytes()) {
      if (!input_open) {
        // The end of input ends a key in progress, and a wait at once unless the source goes
        // on delivering keys.
        if (unfinished || !(source && source->delivers_keys())) return {key_news::key, first};
      }
      const int source_fd = source && !unfinished ? source->descriptor() : -1;
      const int timeout = unfinished ? sequence_ms : source ? source->poll_interval_ms() : -1;
      const news n = sleep_until_news(input_open ? in.descriptor() : -1, source_fd, timeout);
      if (unfinished && n.timed_out) return {key_news::key, first};  // the rest never came
      if (!n.input) continue;
    }
    const taken t = in.take(ahead);
    switch (t.what) {
      case taken::nothing:  // a descriptor shared in non-blocking mode: only a state change
      case taken::end:      // looked at above
        continue;
      case taken::failed:
        return {key_news::unreadable, 0, t.error};
      case taken::byte:
        break;
    }
    if (!unfinished) {
      first = t.value;
      const key_bytes k(t.value, utf8_output());
      if (!key_mode || k.whole()) return {key_news::key, first};
      unfinished = k;
      continue;
    }
    switch (unfinished->take(t.value)) {
      case key_bytes::more:
        continue;
      case key_bytes::not_mine:
        in.unread_byte();  // the start of the next key
        [[fallthrough]];
      case key_bytes::complete:
        return {key_news::key, first};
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
    case key_news::closed:
      end_for_closed_window();
    case key_news::lost:
      end_now(exit_status::no_graphics, source->lost_message());
    case key_news::unreadable:
      fail_on_input("cannot read the input", std::strerror(k.error));
    case key_news::nothing:
    case key_news::key:
      break;
  }
  return k.byte;
}
