// quindle's test function.
#pragma once

#include "core/extended.h"

/// x^4 as ((x*x)*x)*x in extended precision, not rounded: one coordinate's term of f_.
inline ext power(float x) {
  const ext X = x;
  return ((X * X) * X) * X;
}

/// x^4 + y^4, as ((x*x)*x)*x + ((y*y)*y)*y in extended precision, rounded once.
inline float f_(float x, float y) { return static_cast<float>(power(x) + power(y)); }
