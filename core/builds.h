// The two builds of the evaluation behind newton_2, callable one by one so that tests and
// benchmarks can compare them. newton_2 itself takes the AVX2 build on a processor that has
// AVX2 and the SSE2 build (any x86-64) otherwise; both give the same float to the last bit.
#pragma once

namespace core {

/// newton_2 as built for every x86-64 processor (SSE2).
float newton_2_sse2(float x_, float y_, float x0, float y0, float h, float k, int m, int n);

/// newton_2 as built for AVX2. Call it only where avx2_available() is true.
float newton_2_avx2(float x_, float y_, float x0, float y0, float h, float k, int m, int n);

/// Whether this processor runs AVX2 instructions.
bool avx2_available();

}  // namespace core
