#include "newton_2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "builds.h"
#include "extended.h"
#include "term_by_term.h"

float z[core::grid_size][core::grid_size];

namespace {

using namespace core;
using function = std::function<double(double, double)>;

// Fills z with f on the grid of m x n nodes with origin (x0, y0) and step h, and the rest of
// it with NaN, so that a read beyond the grid shows in the result.
void sample(const function& f, int m, int n, float x0, float y0, float h) {
  for (int i = 0; i < grid_size; ++i)
    for (int j = 0; j < grid_size; ++j)
      z[i][j] = i < m && j < n ? static_cast<float>(f(x0 + i * h, y0 + j * h)) : NAN;
}

void sample(const function& f, int n, float x0, float y0, float h) { sample(f, n, n, x0, y0, h); }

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
  for (int n = 1; n <= grid_size; ++n) {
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

std::string nodes_per_axis(const testing::TestParamInfo<int>& p) { return "K" + std::to_string(p.param); }
INSTANTIATE_TEST_SUITE_P(NodesPerAxis, Newton2Grid, testing::Range(2, grid_size + 1), nodes_per_axis);

// Each build of the evaluation against the formula written out term by term, on square grids
// of every size and on rectangular ones, where the orders along x and y differ.
struct build {
  const char* name;
  float (*newton_2)(float, float, float, float, float, float, int, int);
};
const build builds[] = {{"sse2", newton_2_sse2}, {"avx2", newton_2_avx2}, {"chosen", newton_2}};
void PrintTo(const build& b, std::ostream* os) { *os << b.name; }

struct shape {
  int m, n;
};
void PrintTo(const shape& s, std::ostream* os) { *os << s.m << " x " << s.n << " nodes"; }
std::vector<shape> shapes() {
  std::vector<shape> all;
  for (int n = 2; n <= grid_size; ++n) all.push_back({n, n});
  for (shape s : {shape{1, grid_size}, shape{grid_size, 1}, shape{3, 7}, shape{7, 3}, shape{grid_size, 4}, shape{5, grid_size}})
    all.push_back(s);
  return all;
}

class Newton2Build : public testing::TestWithParam<std::tuple<build, shape>> {};

TEST_P(Newton2Build, AgreesBitForBitWithTheTermByTermFormula) {
  const auto [b, grid] = GetParam();
  if (b.newton_2 == newton_2_avx2 && !avx2_available()) GTEST_SKIP() << "this processor has no AVX2";
  const float h = 5.0f / std::max(grid.m, grid.n);
  sample([](double x, double y) { return std::pow(x, 1.75) + std::pow(y, 1.75) - x * y; }, grid.m, grid.n, 0, 0, h);
  std::mt19937 random(grid.m * 16 + grid.n);
  std::uniform_real_distribution<float> coordinate(-2.0f, 7.0f);
  for (int t = 0; t < 500; ++t) {
    float x = coordinate(random), y = coordinate(random);
    ASSERT_TRUE(same_bits(b.newton_2(x, y, 0, 0, h, h, grid.m, grid.n), term_by_term(x, y, 0, 0, h, h, grid.m, grid.n)))
        << x << "," << y;
  }
}

// "sse2_K10" for a square grid, "avx2_M3xN7" for a rectangle.
std::string build_and_shape(const testing::TestParamInfo<Newton2Build::ParamType>& p) {
  const auto [b, grid] = p.param;
  const std::string nodes = grid.m == grid.n ? "K" + std::to_string(grid.m)
                                             : "M" + std::to_string(grid.m) + "xN" + std::to_string(grid.n);
  return std::string(b.name) + "_" + nodes;
}
INSTANTIATE_TEST_SUITE_P(EachBuild, Newton2Build,
                         testing::Combine(testing::ValuesIn(builds), testing::ValuesIn(shapes())), build_and_shape);

}  // namespace
