// The sampling of the grid both programs interpolate on: a test function at the nodes of a
// square grid from the origin, K x K nodes of spacing 5/K.
#pragma once

#include <array>
#include <utility>

#include "core/extended.h"
#include "core/newton_2.h"

namespace sampling {

// The nodes of a grid of K x K from the terms t of its node coordinates: z[i][j] = t[i] + t[j],
// rounded once. A load of the extended format takes several cycles, against one for a copy
// between registers of the x87 stack, so each term is loaded as few times as may be: the
// columns j are taken in blocks of `block` terms held on the stack, and each row i adds its
// term to each of them, register to register (the stack has room for the block, the row's
// term and the sum). The rows are filled in order, so that their floats are stored as whole
// vectors; z[j][i] is then made as t[j] + t[i], the same sum and so the same bits as z[i][j].
template <int K>
void nodes(const ext* t) {
  constexpr int block = 5;
#pragma GCC unroll 10
  for (int j0 = 0; j0 < K; j0 += block) {
    ext b[block];
#pragma GCC unroll 10
    for (int q = 0; q < block; ++q) b[q] = j0 + q < K ? t[j0 + q] : 0;
#pragma GCC unroll 10
    for (int i = 0; i < K; ++i) {
      const ext a = t[i];
#pragma GCC unroll 10
      for (int q = 0; q < block; ++q)
        if (j0 + q < K) z[i][j0 + q] = static_cast<float>(a + b[q]);
    }
  }
}

// nodes<K> for K = 1 .. grid_size, at K - 1.
constexpr auto nodes_of_size = []<int... K>(std::integer_sequence<int, K...>) {
  return std::array{&nodes<K + 1>...};
}(std::make_integer_sequence<int, core::grid_size>());

}  // namespace sampling

/// Samples the test function f_(x, y) = power(x) + power(y), rounded once, on the first
/// (k + 1) x (k + 1) nodes of the grid z, spacing 5 / (k + 1) from the origin: z[i][j] is
/// f_(i * h_, j * h_), the node indices counted as floats. Both coordinates run over the same
/// nodes and the extended sum commutes, so the term of each node coordinate is computed once
/// and z[j][i] is z[i][j], the same bits. Requires 0 <= k < grid_size. (A template, so that
/// the term is inlined.)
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
  if (K > 0) sampling::nodes_of_size[K - 1](t);
}
