/*
 * Turns one word into a float in two steps: a check of the whole word against decimal notation,
 * then strtof_l for the value. The check has to come first, because strtof_l alone would also take
 * hexadecimal, "inf" and "nan", and would stop quietly at trailing characters. A refused word
 * comes back as a one-line message.
 */
#include "number_parser.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include <locale.h>

#include "printable.h"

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
  // Refuses ".", "+" and "e5", while "5." and ".5" have a digit and pass.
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

// The word as a one-line message shows it.
std::string shown(std::string_view w, const char* codeset) { return printable(w, codeset, 40); }

std::string why_not_a_number(const std::string& w, const char* codeset) {
  std::string quoted = "\"" + shown(w, codeset) + "\"";
  std::string with_point = w;
  for (char& c : with_point)
    if (c == ',') c = '.';
  // "3,5" becomes "3.5" and earns the hint; "1,2,3" becomes "1.2.3", still no number, and gets the
  // plain message.
  if (w.find(',') != std::string::npos && is_decimal_number(with_point))
    return quoted + " is not a number: write the decimal separator as a point, as in " +
           shown(with_point, codeset);
  return quoted + " is not a number";
}

float parse_float(const std::string& w, int& error) {
  // strtof in the C locale, whatever LC_NUMERIC says.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  // strtof_l leaves errno alone on success, so an old ERANGE would be taken for this word's.
  errno = 0;
  float v = strtof_l(w.c_str(), nullptr, c_locale);
  error = errno;
  return v;
}

}  // namespace

support::result<float> parse_coordinate(std::string_view text, const char* codeset) {
  using support::failed;
  if (text.empty()) return failed("no number was given (end of input)");
  if (text.size() > longest_word)
    return failed("\"" + shown(text, codeset) + "\" is not a number (it is longer than " +
                  std::to_string(longest_word) + " bytes)");
  const std::string word(text);
  if (!is_decimal_number(word)) return failed(why_not_a_number(word, codeset));
  int error = 0;
  float v = parse_float(word, error);
  // ERANGE can also mean underflow: "1e-50" is accepted as zero, while "1e39" gives infinity and
  // is refused.
  if (error == ERANGE && std::isinf(v))
    return failed(shown(word, codeset) + " is beyond the range of a real number (about 3.4e+38)");
  return v;
}

}  // namespace console
