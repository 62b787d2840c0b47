// plomet's test function.
#pragma once

#include <cmath>

#include "core/extended.h"

/// x^1.75 by the C library's double-precision pow: one coordinate's term of f_. Not a number
/// for a negative argument.
inline ext power(float x) {
  const float exponent = 1.75f;
  return static_cast<ext>(std::pow(static_cast<double>(x), static_cast<double>(exponent)));
}

/// x^1.75 + y^1.75: each power by pow, the sum in extended precision, rounded once.
inline float f_(float x, float y) { return static_cast<float>(power(x) + power(y)); }
