#include "reader.h"

#include <string_view>

#include "transcript.h"

namespace console {
namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Shown bytes are handed on to the transcript at the latest when this many have gathered.
constexpr std::size_t show_at = 4096;

}  // namespace

// A terminal shows a line as it is typed, before the program reads it. The transcript is shown
// the same: when a word has been read, the rest of its line is echoed at once, and those bytes
// are not echoed again when they are consumed later.
int word_reader::take_byte() {
  int c = in_.next_byte();
  last_was_shown_ = false;
  if (c < 0) return c;
  if (echoed_ahead_ > 0) {
    --echoed_ahead_;
  } else {
    if (shown_.size() >= show_at) show_now();
    shown_ += static_cast<char>(c);
    last_was_shown_ = true;
  }
  return c;
}

void word_reader::give_back_byte() {
  in_.unread_byte();
  if (last_was_shown_)
    shown_.pop_back();
  else
    ++echoed_ahead_;
}

void word_reader::show_now() {
  transcript::add_typed(shown_);
  shown_.clear();
}

void word_reader::echo_rest_of_line() {
  const std::string_view buffered = in_.buffered_bytes();
  // Shown already when the end of the line is among the bytes echoed ahead (the word's line
  // was echoed with the word before it): the next line is not this one's to show.
  if (buffered.substr(0, echoed_ahead_).find('\n') == std::string_view::npos) {
    const std::string_view ahead = buffered.substr(echoed_ahead_);
    const std::size_t end = ahead.find('\n');
    const std::size_t n = end == std::string_view::npos ? ahead.size() : end + 1;
    shown_ += ahead.substr(0, n);
    echoed_ahead_ += n;
  }
  show_now();
}

coordinate word_reader::read_coordinate() {
  int c = take_byte();
  while (c >= 0 && is_space(c)) c = take_byte();
  std::string word;
  while (c >= 0 && !is_space(c)) {
    word += static_cast<char>(c);
    if (word.size() > longest_word) break;  // no number is that long: refused as it is
    c = take_byte();
  }
  if (c >= 0 && is_space(c)) give_back_byte();
  echo_rest_of_line();
  return parse_coordinate(word, shown_in_);
}

void word_reader::finish_line() {
  for (int c = take_byte(); c >= 0 && c != '\n'; c = take_byte()) {
  }
  show_now();
}

namespace {

word_reader& standard_reader() {
  // The character-type locale the process set from the environment at start.
  static word_reader reader(standard_input(), duplocale(LC_GLOBAL_LOCALE));
  return reader;
}

}  // namespace

coordinate read_coordinate() { return standard_reader().read_coordinate(); }

void finish_line() { standard_reader().finish_line(); }

}  // namespace console
