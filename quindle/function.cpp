/*
 * Sums two fourth powers in extended precision.
 */
#include "function.h"

#include "core/extended.h"

float f_(float x, float y) {
  const ext X = x, Y = y;
  // Only this cast rounds to float: 2, 3 gives 16 + 81 = 97.
  return static_cast<float>(((X * X) * X) * X + ((Y * Y) * Y) * Y);
}
