#include "reader.h"

#include <string>
#include <string_view>

#include "input.h"
#include "transcript.h"

namespace console {
namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A terminal shows a line as it is typed, before the program reads it. The transcript is shown
// the same: when a word has been read, the rest of its line is echoed at once, and those bytes
// are not echoed again when they are consumed later.
std::size_t echoed_ahead = 0;
bool last_was_shown = false;

int take_byte(std::string& shown) {
  int c = standard_input().next_byte();
  last_was_shown = false;
  if (c < 0) return c;
  if (echoed_ahead > 0) {
    --echoed_ahead;
  } else {
    shown += static_cast<char>(c);
    last_was_shown = true;
  }
  return c;
}

void give_back_byte(std::string& shown) {
  standard_input().unread_byte();
  if (last_was_shown)
    shown.pop_back();
  else
    ++echoed_ahead;
}

void echo_rest_of_line(std::string& shown) {
  std::string_view ahead = standard_input().buffered_bytes().substr(echoed_ahead);
  std::size_t end = ahead.find('\n');
  std::size_t n = end == std::string_view::npos ? ahead.size() : end + 1;
  shown += ahead.substr(0, n);
  echoed_ahead += n;
  transcript::add(shown);
  shown.clear();
}

}  // namespace

coordinate read_coordinate() {
  std::string shown;
  int c = take_byte(shown);
  while (c >= 0 && is_space(c)) c = take_byte(shown);
  std::string word;
  while (c >= 0 && !is_space(c)) {
    word += static_cast<char>(c);
    c = take_byte(shown);
  }
  if (c >= 0) give_back_byte(shown);
  echo_rest_of_line(shown);
  return parse_coordinate(word);
}

void finish_line() {
  std::string shown;
  for (int c = take_byte(shown); c >= 0 && c != '\n'; c = take_byte(shown)) {
  }
  transcript::add(shown);
}

}  // namespace console
