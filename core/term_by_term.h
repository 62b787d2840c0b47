// The formula as written out step by step: the whole table d[a][b][i][j] in the order the
// method builds it, and F called afresh for every term, every expression of several operations
// in extended precision. Plain and slow on purpose: the reference the tests compare newton_2
// with bit for bit, and the yardstick of the benchmarks.
#pragma once

#include "extended.h"
#include "newton_2.h"

namespace core {

inline float term_by_term(float x_, float y_, float x0, float y0, float h, float k, int m, int n) {
  float d[grid_size][grid_size][grid_size][grid_size];
  m = m - 1;
  n = n - 1;
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= n; ++j) d[0][0][i][j] = z[i][j];
  for (int p = 1; p <= m; ++p)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= m - p; ++i) d[p][0][i][j] = d[p - 1][0][i + 1][j] - d[p - 1][0][i][j];
  for (int p = 1; p <= n; ++p)
    for (int i = 0; i <= m; ++i)
      for (int j = 0; j <= n - p; ++j) d[0][p][i][j] = d[0][p - 1][i][j + 1] - d[0][p - 1][i][j];
  for (int px = 1; px <= m; ++px)
    for (int py = 1; py <= n; ++py)
      for (int i = 0; i <= m - px; ++i)
        for (int j = 0; j <= n - py; ++j) d[px][py][i][j] = d[px][py - 1][i][j + 1] - d[px][py - 1][i][j];
  float s = z[0][0];
  const float P = static_cast<float>((static_cast<ext>(x_) - x0) / h);
  const float Q = static_cast<float>((static_cast<ext>(y_) - y0) / k);
  const int N = m < n ? m : n;
  for (int i = 1; i <= N; ++i) {
    float f = static_cast<float>(1.0L / fakt(i));
    float s_ = 0;
    for (int j = 0; j <= i; ++j) {
      float f_ = 1.0f;
      f_ = static_cast<float>(static_cast<ext>(Cnk(i, j)) * f_);
      f_ = static_cast<float>(static_cast<ext>(F(P, Q, i, j)) * f_);
      f_ = static_cast<float>(static_cast<ext>(d[j][i - j][0][0]) * f_);
      s_ = static_cast<float>(static_cast<ext>(f_) + s_);
    }
    f = static_cast<float>(static_cast<ext>(s_) * f);
    s = static_cast<float>(static_cast<ext>(f) + s);
  }
  return s;
}

}  // namespace core
