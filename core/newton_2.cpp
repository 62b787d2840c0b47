#include "newton_2.h"

#include <array>

#include "extended.h"

namespace core {

float abs(float x) { return x > 0 ? x : -x; }

float F(float p, float q, int n, int k) {
  float f = 1.0f;
  for (int t = 0; t < k; ++t) f = static_cast<float>(f * (static_cast<ext>(p) - t));
  for (int t = 0; t < n - k; ++t) f = static_cast<float>(f * (static_cast<ext>(q) - t));
  return f;
}

namespace {

constexpr int kMax = 10;

// The difference table. Block (a, b) holds dx^a dy^b z at the nodes (i, j) with
// i <= m - a and j <= n - b, and nothing else: node (i, j) is entry j * w + i, where
// w = m - a + 1 is the number of anchors along x. Each entry is one float subtraction of two
// entries of lower order, so the table is built in plain float: the result is the one the
// extended evaluation would store.
//
// With rows along y packed this tightly, a difference along y pairs entries w apart over one
// contiguous run, a loop the compiler vectorises, and no entry outside the valid triangle
// is computed. The sum reads entry 0, node (0, 0), of each block.
using table = float[kMax][kMax][kMax * kMax];

// out[t] = in[t + step] - in[t] for t < length; the two runs are different blocks.
void difference(float* __restrict out, const float* __restrict in, int step, int length) {
  for (int t = 0; t < length; ++t) out[t] = in[t + step] - in[t];
}

void build_differences(table& d, int m, int n) {
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= m; ++i) d[0][0][j * (m + 1) + i] = z[i][j];
  // Along x: block (p, 0) from block (p - 1, 0), one row (one j) at a time.
  for (int p = 1; p <= m; ++p) {
    const int w = m - p + 1;
    for (int j = 0; j <= n; ++j) difference(d[p][0] + j * w, d[p - 1][0] + j * (w + 1), 1, w);
  }
  // Along y, for every order along x. The order along y runs outermost: a block is read a
  // whole round of other blocks after it was written, not straight after, when its last
  // stores would still be in flight and the loads that overlap them stall.
  for (int py = 1; py <= n; ++py)
    for (int px = 0; px <= m; ++px) {
      const int w = m - px + 1;
      difference(d[px][py], d[px][py - 1], w, (n - py + 1) * w);
    }
}

// The binomial coefficients the sum needs, from Cnk itself.
constexpr auto binomial = [] {
  std::array<std::array<float, kMax>, kMax> c{};
  for (int i = 0; i < kMax; ++i)
    for (int j = 0; j <= i; ++j) c[i][j] = static_cast<float>(Cnk(i, j));
  return c;
}();

}  // namespace

float newton_2(float x_, float y_, float x0, float y0, float h, float k, int m, int n) {
  m = m - 1;
  n = n - 1;
  table d;
  build_differences(d, m, n);

  float s = z[0][0];
  const float P = static_cast<float>((static_cast<ext>(x_) - x0) / h);
  const float Q = static_cast<float>((static_cast<ext>(y_) - y0) / k);
  const int N = m < n ? m : n;

  // F(P, Q, i, j) multiplies the same factors in the same order for every i sharing j:
  // first P(P-1)...(P-j+1), then Q(Q-1)...(Q-(i-j)+1). FPQ[j][r] holds the running product
  // after j factors of P and r of Q, each step rounded to float exactly as F rounds it, so
  // FPQ[j][i-j] == F(P, Q, i, j) bit for bit at a fraction of the cost.
  float FPQ[kMax][kMax];
  FPQ[0][0] = 1.0f;
  for (int t = 0; t < N; ++t) FPQ[t + 1][0] = static_cast<float>(FPQ[t][0] * (static_cast<ext>(P) - t));
  for (int j = 0; j <= N; ++j)
    for (int r = 0; j + r < N; ++r)
      FPQ[j][r + 1] = static_cast<float>(FPQ[j][r] * (static_cast<ext>(Q) - r));

  for (int i = 1; i <= N; ++i) {
    float f = static_cast<float>(1.0L / fakt(i));
    float s_ = 0;
    for (int j = 0; j <= i; ++j) {
      float f_ = 1.0f;
      f_ = binomial[i][j] * f_;
      f_ = FPQ[j][i - j] * f_;
      f_ = d[j][i - j][0] * f_;
      s_ = f_ + s_;
    }
    f = s_ * f;
    s = f + s;
  }
  return s;
}

}  // namespace core
