#include "number_format_reference.h"

#include <cmath>
#include <cstdint>

namespace fuzz {

number_format_reference::number_format_reference() {
  for (mpz_ptr z : {num_, den_, a_, b_, n_, r_}) mpz_init(z);
}

number_format_reference::~number_format_reference() {
  for (mpz_ptr z : {num_, den_, a_, b_, n_, r_}) mpz_clear(z);
}

// num_ * 10^max(-k, 0) >= den_ * 10^max(k, 0)
bool number_format_reference::at_least_power_of_ten(long k) {
  mpz_ui_pow_ui(a_, 10, static_cast<unsigned long>(k < 0 ? -k : 0));
  mpz_mul(a_, a_, num_);
  mpz_ui_pow_ui(b_, 10, static_cast<unsigned long>(k > 0 ? k : 0));
  mpz_mul(b_, b_, den_);
  return mpz_cmp(a_, b_) >= 0;
}

void number_format_reference::scaled_and_rounded(long s) {
  mpz_ui_pow_ui(a_, 10, static_cast<unsigned long>(s > 0 ? s : 0));
  mpz_mul(a_, a_, num_);
  mpz_ui_pow_ui(b_, 10, static_cast<unsigned long>(s < 0 ? -s : 0));
  mpz_mul(b_, b_, den_);
  mpz_fdiv_qr(n_, r_, a_, b_);
  mpz_mul_2exp(r_, r_, 1);
  if (mpz_cmp(r_, b_) >= 0) mpz_add_ui(n_, n_, 1);  // a half or more: away from zero
}

std::string number_format_reference::format(float v) {
  if (std::isnan(v)) return "nan";
  const std::string sign = std::signbit(v) ? "-" : "";
  if (std::isinf(v)) return sign + "inf";
  if (v == 0) return sign + "0";
  // |v| = m * 2^e exactly, m below 2^24.
  int e = 0;
  const float fraction = std::frexp(std::fabs(v), &e);
  const auto m = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  e -= 24;
  mpz_set_ui(num_, m);
  mpz_set_ui(den_, 1);
  if (e >= 0)
    mpz_mul_2exp(num_, num_, static_cast<unsigned long>(e));
  else
    mpz_mul_2exp(den_, den_, static_cast<unsigned long>(-e));
  // The decimal exponent of the leading digit: the largest k with 10^k <= |v|.
  long k = static_cast<long>(std::floor(std::log10(static_cast<long double>(std::fabs(v)))));
  while (!at_least_power_of_ten(k)) --k;
  while (at_least_power_of_ten(k + 1)) ++k;

  // Below 10^7 in the fixed form, so every quotient here fits an unsigned long.
  const bool fixed = k >= -4 && k <= 6;
  std::string text;
  if (fixed) {
    scaled_and_rounded(6);  // six digits after the point
    const unsigned long n = mpz_get_ui(n_);
    const std::string fraction_digits = std::to_string(n % 1000000);
    text = std::to_string(n / 1000000) + "." + std::string(6 - fraction_digits.size(), '0') +
           fraction_digits;
  } else {
    scaled_and_rounded(6 - k);  // seven significant digits
    if (mpz_cmp_ui(n_, 10000000) == 0) {  // rounded up into the next power of ten
      mpz_set_ui(n_, 1000000);
      ++k;
    }
    const std::string digits = std::to_string(mpz_get_ui(n_));
    text = digits.substr(0, 1) + "." + digits.substr(1);
  }
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (!fixed) {
    const long magnitude = k < 0 ? -k : k;
    text += k < 0 ? "e-" : "e+";
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
  }
  return sign + text;
}

}  // namespace fuzz
