#include "newton_2.h"

#include "builds.h"
#include "extended.h"

namespace core {

float abs(float x) { return x > 0 ? x : -x; }

float F(float p, float q, int n, int k) {
  float f = 1.0f;
  for (int t = 0; t < k; ++t) f = static_cast<float>(f * (static_cast<ext>(p) - t));
  for (int t = 0; t < n - k; ++t) f = static_cast<float>(f * (static_cast<ext>(q) - t));
  return f;
}

bool avx2_available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Chooses the build for this processor once, when the program is loaded. The resolver runs
// before the sanitizers are set up, so it is not instrumented.
using build = float (*)(float, float, float, float, float, float, int, int);
extern "C" __attribute__((no_sanitize("address", "undefined"))) build core_pick_newton_2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? newton_2_avx2 : newton_2_sse2;
}

float newton_2(float, float, float, float, float, float, int, int) __attribute__((ifunc("core_pick_newton_2")));

}  // namespace core
