#include "coordinate.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

#include "input.h"
#include "text.h"

namespace console {
namespace {

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)?
bool is_decimal_number(const std::string& w) {
  std::size_t i = 0, n = w.size();
  if (i < n && (w[i] == '+' || w[i] == '-')) ++i;
  std::size_t mantissa_digits = 0;
  while (i < n && is_digit(w[i])) ++i, ++mantissa_digits;
  if (i < n && w[i] == '.') {
    ++i;
    while (i < n && is_digit(w[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (i < n && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < n && (w[i] == '+' || w[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < n && is_digit(w[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == n;
}

// The word as it can be shown in a one-line message: control bytes escaped, long words cut.
std::string printable(const std::string& w) {
  std::string s;
  for (unsigned char c : w) {
    if (s.size() >= 40) {
      s += "...";
      break;
    }
    if (c < 0x20 || c == 0x7f) {
      static const char hex[] = "0123456789abcdef";
      s += "\\x";
      s += hex[c >> 4];
      s += hex[c & 15];
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

std::string why_not_a_number(const std::string& w) {
  std::string quoted = "\"" + printable(w) + "\"";
  std::string with_point = w;
  for (char& c : with_point)
    if (c == ',') c = '.';
  if (w.find(',') != std::string::npos && is_decimal_number(with_point))
    return quoted + " is not a number: write the decimal separator as a point, as in " +
           printable(with_point);
  return quoted + " is not a number";
}

// A terminal shows a line as it is typed, before the program reads it. The listener is shown
// the same: when a word has been read, the rest of its line is echoed at once, and those bytes
// are not echoed again when they are consumed later.
std::size_t echoed_ahead = 0;
bool last_was_shown = false;

int take_byte(std::string& shown) {
  int c = next_byte();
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
  unread_byte();
  if (last_was_shown)
    shown.pop_back();
  else
    ++echoed_ahead;
}

void echo_rest_of_line(std::string& shown) {
  std::string_view ahead = buffered_bytes().substr(echoed_ahead);
  std::size_t end = ahead.find('\n');
  std::size_t n = end == std::string_view::npos ? ahead.size() : end + 1;
  shown += ahead.substr(0, n);
  echoed_ahead += n;
  echo(shown);
  shown.clear();
}

float parse_float(const std::string& w, int& error) {
  // strtof in the C locale, whatever LC_NUMERIC says.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  errno = 0;
  float v = strtof_l(w.c_str(), nullptr, c_locale);
  error = errno;
  return v;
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

coordinate parse_coordinate(std::string_view text) {
  const std::string word(text);
  if (word.empty()) return {false, 0, "no number was given (end of input)"};
  if (!is_decimal_number(word)) return {false, 0, why_not_a_number(word)};
  int error = 0;
  float v = parse_float(word, error);
  if (error == ERANGE && std::isinf(v))
    return {false, 0, printable(word) + " is beyond the range of a real number (about 3.4e+38)"};
  return {true, v, {}};
}

void finish_line() {
  std::string shown;
  for (int c = take_byte(shown); c >= 0 && c != '\n'; c = take_byte(shown)) {
  }
  echo(shown);
}

}  // namespace console
