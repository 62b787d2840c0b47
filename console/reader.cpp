#include "reader.h"

#include <cstring>
#include <string_view>

#include <unistd.h>

#include "process.h"
#include "transcript.h"
#include "wait.h"

namespace console {
namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Shown bytes are handed on to the transcript at the latest when this many have gathered.
constexpr std::size_t show_at = 4096;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Where the line at the start of `bytes` ends: after its LF, or after a CR and the LF that
// follows it, or after a CR alone (Enter in a terminal in raw mode, which sends no LF); npos
// when it goes on past them.
std::size_t end_of_line(std::string_view bytes) {
  const std::size_t at = bytes.find_first_of("\r\n");
  if (at == std::string_view::npos) return at;
  return bytes[at] == '\r' && bytes.substr(at + 1, 1) == "\n" ? at + 2 : at + 1;
}

}  // namespace

// A terminal shows a line as it is typed, before the program reads it. The transcript is shown
// the same: when a word has been read, the rest of its line is echoed at once, and those bytes
// are not echoed again when they are consumed later.
int word_reader::take_byte() {
  last_was_shown_ = false;
  const int c = next_byte();
  if (c == no_byte) return c;
  if (echoed_ahead_ > 0) {
    --echoed_ahead_;
    return c;
  }
  if (shown_.size() >= show_at) show_now();
  shown_ += static_cast<char>(c);
  last_was_shown_ = true;
  return c;
}

int word_reader::next_byte() {
  if (!in_.has_buffered_bytes()) {
    if (read_error_ || in_.at_end()) return no_byte;
    flush_output();  // the read may wait
  }
  for (;;) {
    const taken t = in_.take();
    switch (t.what) {
      case taken::byte:
        return t.value;
      case taken::end:
        return no_byte;
      case taken::failed:
        read_error_ = t.error;
        return no_byte;
      case taken::nothing:  // a descriptor shared in non-blocking mode
        sleep_until_news(in_.descriptor(), -1, -1);
    }
  }
}

void word_reader::give_back_byte() {
  in_.unread_byte();
  if (last_was_shown_)
    shown_.pop_back();
  else
    ++echoed_ahead_;
}

void word_reader::show_now() {
  // Converted only for a subscriber: the bytes alone tell where the terminal's cursor is.
  transcript::add_typed(shown_, transcript::subscribed() ? typed_.to_cp866(shown_) : std::string_view{});
  shown_.clear();
}

void word_reader::echo_rest_of_line() {
  const std::string_view buffered = in_.buffered_bytes();
  // Shown already when the end of the line is among the bytes echoed ahead (the word's line
  // was echoed with the word before it): the next line is not this one's to show.
  if (buffered.substr(0, echoed_ahead_).find_first_of("\r\n") == std::string_view::npos) {
    const std::string_view ahead = buffered.substr(echoed_ahead_);
    const std::size_t end = end_of_line(ahead);
    const std::size_t n = end == std::string_view::npos ? ahead.size() : end;
    shown_ += ahead.substr(0, n);
    echoed_ahead_ += n;
  }
  show_now();
}

coordinate word_reader::read_coordinate() {
  std::string word;
  const bool at_start = at_start_;
  at_start_ = false;
  int c = take_byte();
  if (at_start) {
    // The byte-order mark, or as much of it as there is: the start of the word.
    while (word.size() < byte_order_mark.size() && c == static_cast<unsigned char>(byte_order_mark[word.size()])) {
      word += static_cast<char>(c);
      c = take_byte();
    }
    if (word == byte_order_mark) {
      // Not shown: a terminal shows nothing for it.
      transcript::add_typed(shown_.substr(0, word.size()), {});
      shown_.erase(0, word.size());
      word.clear();
    }
  }
  if (word.empty())
    while (c >= 0 && is_space(c)) c = take_byte();
  while (c >= 0 && !is_space(c)) {
    word += static_cast<char>(c);
    if (word.size() > longest_word) break;  // no number is that long: refused as it is
    c = take_byte();
  }
  if (c >= 0 && is_space(c)) give_back_byte();
  echo_rest_of_line();
  if (read_error_) return {support::failed(std::strerror(read_error_)), true};
  return {parse_coordinate(word, codeset_.c_str())};
}

void word_reader::finish_line() {
  for (int c = take_byte(); c >= 0 && c != '\n'; c = take_byte()) {
    if (c == '\r') {
      // The line's end, with the LF after it when one follows. A terminal in raw mode sends a
      // CR alone for Enter, and nothing more may be waited for there; from a pipe or a file
      // the LF of a CR LF may come with a later read.
      if (!in_.has_buffered_bytes() && isatty(in_.descriptor())) break;
      const int next = take_byte();
      if (next != no_byte && next != '\n') give_back_byte();
      break;
    }
  }
  show_now();
}

namespace {

word_reader& standard_reader() {
  static word_reader reader(standard_input(), output_codeset());
  return reader;
}

}  // namespace

coordinate read_coordinate() { return standard_reader().read_coordinate(); }

void finish_line() { standard_reader().finish_line(); }

}  // namespace console
