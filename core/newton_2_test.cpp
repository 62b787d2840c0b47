#include "newton_2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "extended.h"

float z[10][10];

namespace {

using namespace core;
using function = std::function<double(double, double)>;

// Fills z with f on the grid of n x n nodes with origin (x0, y0) and step h.
void sample(const function& f, int n, float x0, float y0, float h) {
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      z[i][j] = i < n && j < n ? static_cast<float>(f(x0 + i * h, y0 + j * h)) : NAN;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Helpers, FactorialsAndBinomials) {
  const long factorials[] = {1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880};
  for (int n = 0; n <= 9; ++n) EXPECT_EQ(fakt(n), factorials[n]) << n;
  EXPECT_EQ(Cnk(9, 4), 126);
  for (int n = 0; n <= 9; ++n) {
    EXPECT_EQ(Cnk(n, 0), 1);
    EXPECT_EQ(Cnk(n, n), 1);
    for (int k = 1; k < n; ++k) EXPECT_EQ(Cnk(n, k), Cnk(n - 1, k - 1) + Cnk(n - 1, k)) << n << k;
  }
}

TEST(Helpers, AbsGivesNegativeZeroForZero) {
  EXPECT_EQ(core::abs(2.5f), 2.5f);
  EXPECT_EQ(core::abs(-2.5f), 2.5f);
  EXPECT_TRUE(std::signbit(core::abs(0.0f)));
  EXPECT_FALSE(std::signbit(core::abs(-0.0f)));
}

TEST(Helpers, FallingFactorialProduct) {
  EXPECT_EQ(F(2.5f, 7.0f, 0, 0), 1.0f);
  EXPECT_EQ(F(2.5f, 7.0f, 2, 2), 2.5f * 1.5f);           // p(p-1)
  EXPECT_EQ(F(2.5f, 7.0f, 3, 0), 7.0f * 6.0f * 5.0f);    // q(q-1)(q-2)
  EXPECT_EQ(F(2.5f, 7.0f, 3, 1), 2.5f * 7.0f * 6.0f);    // p * q(q-1)
  EXPECT_EQ(F(2.0f, 7.0f, 3, 3), 0.0f);                  // p(p-1)(p-2) vanishes at p = 2
  EXPECT_EQ(F(1.25f, 3.0f, 4, 0), F(-8.0f, 3.0f, 4, 0));  // k = 0: independent of p
  EXPECT_EQ(F(1.25f, 3.0f, 4, 4), F(1.25f, -8.0f, 4, 4));  // k = n: independent of q
}

TEST(Newton2, OneNodeGivesTheNodeValue) {
  sample([](double x, double y) { return 3 + x * y; }, 1, 0, 0, 1);
  EXPECT_EQ(newton_2(7.5f, -2.0f, 0, 0, 1, 1, 1, 1), z[0][0]);
}

TEST(Newton2, GridOriginGivesTheFirstNode) {
  for (int n = 1; n <= 10; ++n) {
    sample([](double x, double y) { return std::exp(x) + y * y * y; }, n, 0.5f, -1.0f, 0.25f);
    EXPECT_EQ(newton_2(0.5f, -1.0f, 0.5f, -1.0f, 0.25f, 0.25f, n, n), z[0][0]) << n;
  }
}

TEST(Newton2, TwoNodesHaveNoProductTerm) {
  // N = 1: z00 + P (z10 - z00) + Q (z01 - z00); the mixed term of x*y does not enter.
  sample([](double x, double y) { return 1 + 2 * x + 3 * y + 4 * x * y; }, 2, 0, 0, 1);
  const float P = 0.25f, Q = 0.5f;
  EXPECT_FLOAT_EQ(newton_2(P, Q, 0, 0, 1, 1, 2, 2), 1 + 2 * P + 3 * Q);
  EXPECT_FLOAT_EQ(newton_2(1, 1, 0, 0, 1, 1, 2, 2), 6.0f);  // not z[1][1] = 10
}

class Newton2Grid : public testing::TestWithParam<int> {};

TEST_P(Newton2Grid, ReproducesTheNodesUpToTheOrderOfTheFormula) {
  const int n = GetParam(), N = n - 1;
  const float h = 0.5f;
  sample([](double x, double y) { return std::sin(x) * 4 + std::cos(y * 1.5) + x * y; }, n, 0, 0, h);
  for (int a = 0; a < n; ++a)
    for (int b = 0; a + b <= N; ++b)
      EXPECT_NEAR(newton_2(a * h, b * h, 0, 0, h, h, n, n), z[a][b], 2e-4f * (1 + n * n))
          << "node " << a << "," << b;
}

TEST_P(Newton2Grid, IsExactForPolynomialsOfTheOrderOfTheFormula) {
  const int n = GetParam(), N = n - 1;
  // A polynomial of total degree N with every monomial of that degree present.
  auto poly = [N](double x, double y) {
    double s = 1;
    for (int j = 0; j <= N; ++j) s += std::pow(x, j) * std::pow(y, N - j) / (1 + j);
    return s;
  };
  const float h = 0.2f;
  sample(poly, n, -1.0f, 0.0f, h);
  // Differences of order N amplify the rounding of the samples by up to 2^N, and the Newton
  // basis of that order by about as much again.
  double largest = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(double(z[i][j])));
  const double tolerance = 4 * 0x1p-24 * largest * std::ldexp(1.0, 2 * N);
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> coordinate(0.0f, h * N);
  for (int t = 0; t < 20; ++t) {
    float x = coordinate(random) - 1.0f, y = coordinate(random);
    EXPECT_NEAR(newton_2(x, y, -1.0f, 0.0f, h, h, n, n), poly(x, y), tolerance) << x << "," << y;
  }
}

// The formula as written out term by term, calling F for every term; the module's faster
// evaluation must give the same float to the last bit.
float term_by_term(float x_, float y_, float h, int n) {
  static float d[10][10][10][10];
  const int m = n - 1;
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= m; ++j) d[0][0][i][j] = z[i][j];
  for (int p = 1; p <= m; ++p)
    for (int j = 0; j <= m; ++j)
      for (int i = 0; i <= m - p; ++i) d[p][0][i][j] = d[p - 1][0][i + 1][j] - d[p - 1][0][i][j];
  for (int px = 0; px <= m; ++px)
    for (int py = 1; py <= m; ++py)
      for (int i = 0; i <= m - px; ++i)
        for (int j = 0; j <= m - py; ++j) d[px][py][i][j] = d[px][py - 1][i][j + 1] - d[px][py - 1][i][j];
  float s = z[0][0];
  const float P = static_cast<float>(static_cast<ext>(x_) / h);
  const float Q = static_cast<float>(static_cast<ext>(y_) / h);
  for (int i = 1; i <= m; ++i) {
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

TEST_P(Newton2Grid, AgreesBitForBitWithTheTermByTermFormula) {
  const int n = GetParam();
  const float h = 5.0f / n;
  sample([](double x, double y) { return std::pow(x, 1.75) + std::pow(y, 1.75) - x * y; }, n, 0, 0, h);
  std::mt19937 random(n);
  std::uniform_real_distribution<float> coordinate(-2.0f, 7.0f);
  for (int t = 0; t < 500; ++t) {
    float x = coordinate(random), y = coordinate(random);
    ASSERT_TRUE(same_bits(newton_2(x, y, 0, 0, h, h, n, n), term_by_term(x, y, h, n)))
        << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(NodesPerAxis, Newton2Grid, testing::Range(2, 11));

}  // namespace
