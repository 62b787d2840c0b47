// plomet's test function.
#pragma once

#include <cmath>

#include "core/extended.h"

/// x^1.75 + y^1.75: each power by the C library's double-precision pow, the sum in extended
/// precision, rounded once. Not a number for a negative argument.
inline float f_(float x, float y) {
  const float exponent = 1.75f;
  return static_cast<float>(static_cast<ext>(std::pow(static_cast<double>(x), static_cast<double>(exponent))) +
                            static_cast<ext>(std::pow(static_cast<double>(y), static_cast<double>(exponent))));
}
