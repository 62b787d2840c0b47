// The number format worked out another way, as the fuzzer's and the sweep's reference: exact
// rational arithmetic (GMP) on the float's binary value, m * 2^e. The decimal exponent of the
// leading digit is found by comparing with powers of ten, and the value scaled by a power of
// ten is rounded half away from zero as an integer quotient and remainder.
#pragma once

#include <string>

#include <gmp.h>

namespace fuzz {

class number_format_reference {
 public:
  number_format_reference();
  ~number_format_reference();
  number_format_reference(const number_format_reference&) = delete;
  number_format_reference& operator=(const number_format_reference&) = delete;

  /// What format_number must write for v.
  std::string format(float v);

 private:
  bool at_least_power_of_ten(long k);  // |v| >= 10^k, for the value in num_ / den_
  void scaled_and_rounded(long s);     // n_ = |v| * 10^s rounded half away from zero

  mpz_t num_, den_, a_, b_, n_, r_;
};

}  // namespace fuzz
