#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace console {
namespace {

// The exact decimal value of a non-zero finite magnitude: its significant digits, without
// trailing zeros, and the decimal exponent of the first one. A float widened to double is
// exact, and no float needs more than 112 significant digits, so 120 digits of the
// scientific form are the exact expansion.
struct decimal {
  std::string digits;
  int exponent;
};

decimal exact_decimal(float magnitude) {
  char text[160];
  auto result = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                              std::chars_format::scientific, 120);
  std::string mantissa(text, result.ptr);
  auto e = mantissa.find('e');
  decimal d{mantissa.substr(0, 1) + mantissa.substr(2, e - 2),
            std::atoi(mantissa.c_str() + e + 1)};
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the rest. Returns true
// when the rounding carried into a new leading digit ("999" -> "1000").
bool round_to(std::string& digits, int keep) {
  if (keep < 0) keep = 0;
  if (static_cast<int>(digits.size()) <= keep) {
    digits.append(keep - digits.size(), '0');
    return false;
  }
  bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (!up) return false;
  for (int i = keep - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

void trim_fraction(std::string& text) {
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

std::string fixed_form(decimal d) {
  // Digits kept: those before the point (e + 1, possibly none) and six after it.
  int keep = d.exponent + 1 + 6;
  bool carried = round_to(d.digits, keep);
  int integer_digits = d.exponent + 1 + (carried ? 1 : 0);
  std::string text;
  if (integer_digits <= 0) {
    // Pad the digits so that there are six after the point.
    text = "0." + std::string(6 - d.digits.size(), '0') + d.digits;
  } else {
    text = d.digits.substr(0, integer_digits) + "." + d.digits.substr(integer_digits);
  }
  trim_fraction(text);
  return text;
}

std::string exponent_form(decimal d) {
  if (round_to(d.digits, 7)) {
    d.digits.pop_back();
    ++d.exponent;
  }
  std::string text = d.digits.substr(0, 1) + "." + d.digits.substr(1);
  trim_fraction(text);
  int e = std::abs(d.exponent);
  text += d.exponent < 0 ? "e-" : "e+";
  if (e < 10) text += '0';
  text += std::to_string(e);
  return text;
}

}  // namespace

std::string format_number(float value) {
  if (std::isnan(value)) return "nan";
  std::string sign = std::signbit(value) ? "-" : "";
  float magnitude = std::fabs(value);
  if (std::isinf(value)) return sign + "inf";
  if (magnitude == 0) return sign + "0";
  decimal d = exact_decimal(magnitude);
  if (d.exponent >= -4 && d.exponent <= 6) return sign + fixed_form(d);
  return sign + exponent_form(d);
}

}  // namespace console
