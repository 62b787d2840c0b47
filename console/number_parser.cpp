#include "number_parser.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

namespace console {
namespace {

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

float parse_float(const std::string& w, int& error) {
  // strtof in the C locale, whatever LC_NUMERIC says.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  errno = 0;
  float v = strtof_l(w.c_str(), nullptr, c_locale);
  error = errno;
  return v;
}

}  // namespace

coordinate parse_coordinate(std::string_view text) {
  const std::string word(text);
  if (word.empty()) return {false, 0, "no number was given (end of input)"};
  if (word.size() > longest_word)
    return {false, 0,
            "\"" + printable(word) + "\" is not a number (it is longer than " +
                std::to_string(longest_word) + " bytes)"};
  if (!is_decimal_number(word)) return {false, 0, why_not_a_number(word)};
  int error = 0;
  float v = parse_float(word, error);
  if (error == ERANGE && std::isinf(v))
    return {false, 0, printable(word) + " is beyond the range of a real number (about 3.4e+38)"};
  return {true, v, {}};
}

}  // namespace console
