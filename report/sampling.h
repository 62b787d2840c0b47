// The sampling of the grid both programs interpolate on: a test function at the nodes of a
// square grid from the origin, K x K nodes of spacing 5/K.
#pragma once

#include "core/extended.h"
#include "core/newton_2.h"

/// Samples the test function f_(x, y) = power(x) + power(y), rounded once, on the first
/// (k + 1) x (k + 1) nodes of the grid z, spacing 5 / (k + 1) from the origin: z[i][j] is
/// f_(i * h_, j * h_), the node indices counted as floats. Both coordinates run over the same
/// nodes and the extended sum commutes, so the term of each node coordinate is computed once
/// and z[j][i] is z[i][j], the same bits. (A template, so that the term is inlined.)
template <class term>
void sample(float k, term power) {
  const float extent = 5.0f;
  const float h_ = static_cast<float>(extent / (static_cast<ext>(k) + 1));
  ext t[core::grid_size];
  int K = 0;
  for (float i = 0.0f; i <= k; i = i + 1.0f) {
    const float x__ = i * h_;
    t[K++] = power(x__);
  }
  for (int i = 0; i < K; ++i)
    for (int j = i; j < K; ++j) z[i][j] = z[j][i] = static_cast<float>(t[i] + t[j]);
}
