// What both programs do around the interpolation: the point dialogue, which asks for the point
// and writes the exact value there; the sampling of a K x K grid of spacing 5/K from the origin;
// and the result block, which writes one interpolation on that grid and its relative error.
#pragma once

#include "core/extended.h"
#include "core/newton_2.h"

/// What the labels of the dialogue and the result block mean, for --help: several lines.
extern const char* const output_labels;

/// Asks for the point and reads it into _x and _y; writes the exact value f_(_x, _y) and
/// returns it. Input that is not a number ends the program (status 2) with a message on
/// standard error that names the program and the coordinate.
float point_dialogue(float& _x, float& _y, float (*f_)(float, float));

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

/// Interpolates the point on the first K x K nodes of the grid z (spacing 5/K) and writes
/// the value and its relative error p = abs(y_ - y) / y_ * 100 in percent, the divisor with its
/// sign. Returns the interpolated value.
float result_block(float K, float _x, float _y, float y_);
