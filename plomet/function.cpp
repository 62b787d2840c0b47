/*
 * Computes x^1.75 + y^1.75 as a float: (1, 16) gives 1 + 128 = 129.
 */
#include "function.h"

#include <cmath>

#include "core/extended.h"

float f_(float x, float y) {
  const float exponent = 1.75f;
  return static_cast<float>(static_cast<ext>(std::pow(static_cast<double>(x), static_cast<double>(exponent))) +
                            static_cast<ext>(std::pow(static_cast<double>(y), static_cast<double>(exponent))));
}
