// quindle's test function.
#pragma once

#include "core/extended.h"

/// x^4 + y^4, as ((x*x)*x)*x + ((y*y)*y)*y in extended precision, rounded once.
inline float f_(float x, float y) {
  const ext X = x, Y = y;
  return static_cast<float>(((X * X) * X) * X + ((Y * Y) * Y) * Y);
}
