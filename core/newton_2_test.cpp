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

#include "extended.h"
#include "builds.h"
#include "term_by_term.h"

float z[core::grid_size][core::grid_size];

namespace {

using namespace core;
using function = std::function<double(double, double)>;

// Fills z with f on the grid of m x n nodes with origin (x0, y0) and steps h along x and k
// along y, and the rest of it with NaN, so that a read beyond the grid shows in the result.
void sample(const function& f, int m, int n, float x0, float y0, float h, float k) {
  for (int i = 0; i < grid_size; ++i)
    for (int j = 0; j < grid_size; ++j)
      z[i][j] = i < m && j < n ? static_cast<float>(f(x0 + i * h, y0 + j * k)) : NAN;
}

void sample(const function& f, int n, float x0, float y0, float h) { sample(f, n, n, x0, y0, h, h); }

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
// of every size as the programs use them, on rectangular ones, where the orders along x and y
// differ, and on grids whose steps differ and whose origin is away from zero, so that the two
// axes cannot be mistaken for each other.
struct build {
  const char* name;
  float (*newton_2)(float, float, float, float, float, float, int, int);
};
const build builds[] = {{"sse2", newton_2_sse2}, {"avx2", newton_2_avx2}, {"chosen", newton_2}};
void PrintTo(const build& b, std::ostream* os) { *os << b.name; }

struct grid {
  int m, n;
  float x0, y0, h, k;
};
void PrintTo(const grid& g, std::ostream* os) {
  *os << g.m << " x " << g.n << " nodes from (" << g.x0 << ", " << g.y0 << "), steps " << g.h << " and " << g.k;
}
std::vector<grid> grids() {
  std::vector<grid> all;
  for (int n = 2; n <= grid_size; ++n) all.push_back({n, n, 0, 0, 5.0f / n, 5.0f / n});
  for (auto [m, n] : {std::pair{1, grid_size}, {grid_size, 1}, {3, 7}, {7, 3}, {grid_size, 4}, {5, grid_size}})
    all.push_back({m, n, 0, 0, 5.0f / std::max(m, n), 5.0f / std::max(m, n)});
  all.push_back({grid_size, grid_size, 0.75f, -1.5f, 0.5f, 0.25f});
  all.push_back({grid_size, grid_size, -2.0f, 3.0f, 0.3f, 0.7f});
  all.push_back({7, 9, 1.0f, 2.0f, 0.2f, 0.9f});
  all.push_back({grid_size, 6, -0.5f, 0.25f, 0.45f, 0.15f});
  all.push_back({4, grid_size, 2.5f, -3.0f, 1.25f, 0.4f});
  return all;
}

class Newton2Build : public testing::TestWithParam<std::tuple<build, grid>> {};

TEST_P(Newton2Build, AgreesBitForBitWithTheTermByTermFormula) {
  const auto [b, g] = GetParam();
  if (b.newton_2 == newton_2_avx2 && !avx2_available()) GTEST_SKIP() << "this processor has no AVX2";
  sample([](double x, double y) { return std::pow(std::fabs(x), 1.75) + std::pow(std::fabs(y), 1.75) - x * y; },
         g.m, g.n, g.x0, g.y0, g.h, g.k);
  // Points from two steps before the grid to two past it along each axis.
  std::mt19937 random(g.m * 16 + g.n);
  std::uniform_real_distribution<float> along_x(g.x0 - 2 * g.h, g.x0 + (g.m + 1) * g.h);
  std::uniform_real_distribution<float> along_y(g.y0 - 2 * g.k, g.y0 + (g.n + 1) * g.k);
  for (int t = 0; t < 500; ++t) {
    const float x = along_x(random), y = along_y(random);
    ASSERT_TRUE(same_bits(b.newton_2(x, y, g.x0, g.y0, g.h, g.k, g.m, g.n),
                          term_by_term(x, y, g.x0, g.y0, g.h, g.k, g.m, g.n)))
        << x << "," << y;
  }
}

// Points at chosen offsets from the origin along each axis, where the factors P - t and Q - t of
// the products need all the bits of the extended format or few of them: the evaluation forms
// them in a double where that gives the same floats, in the extended format otherwise, and
// the offsets fall on either side of that line.
TEST_P(Newton2Build, AgreesAtOffsetsSmallLargeAndInBetween) {
  const auto [b, g] = GetParam();
  if (b.newton_2 == newton_2_avx2 && !avx2_available()) GTEST_SKIP() << "this processor has no AVX2";
  sample([](double x, double y) { return std::exp(x / 8) + y * y; }, g.m, g.n, g.x0, g.y0, g.h, g.k);
  // Offsets (x - x0) / h: zero; tiny, and below 1/2 with bits under 2^-24 (extended); 0.3,
  // just above 1/2, near 8 and far out but below 2^28 (double); 2^28 and beyond (extended).
  const float offsets[] = {0.0f,  1e-20f, -3e-6f, 0.1f,       -0.1f,   0.3f, 0.5f,
                           0.75f, 7.999f, -8.0f,  12345.678f, 0x1p28f, -3e8f};
  for (float P : offsets)
    for (float Q : offsets) {
      const float x = g.x0 + P * g.h, y = g.y0 + Q * g.k;
      ASSERT_TRUE(same_bits(b.newton_2(x, y, g.x0, g.y0, g.h, g.k, g.m, g.n),
                            term_by_term(x, y, g.x0, g.y0, g.h, g.k, g.m, g.n)))
          << "offsets " << P << ", " << Q << " at " << x << "," << y;
    }
}

// Where the factors need the extended format, a double would round twice. On a grid whose only
// difference at the origin is dx^4, with P = (1 + 2^-23) 2^-56, F(P, Q, 4, 4) is 2P (P - 3):
// -6P, a midpoint between two floats, plus 2P^2, which a double drops from P - 3; so the double
// ends on the midpoint and goes to the even float, the extended format short of it. The same
// along y with dx dy^4, P = 1 + 2^-23 and Q = 2^-56, in F(P, Q, 5, 1).
class Newton2EachBuild : public testing::TestWithParam<build> {};

TEST_P(Newton2EachBuild, TakesTheExtendedFormatWhereADoubleWouldRoundTwice) {
  const build b = GetParam();
  if (b.newton_2 == newton_2_avx2 && !avx2_available()) GTEST_SKIP() << "this processor has no AVX2";
  const float just_over_one = 0x1.000002p0f;
  struct row {
    int nodes;
    function f;
    float x, y;
  };
  const row rows[] = {
      {5, [](double x, double) { return x * (x - 1) * (x - 2) * (x - 3) / 24; }, just_over_one * 0x1p-56f, 0.5f},
      {6, [](double x, double y) { return x * y * (y - 1) * (y - 2) * (y - 3) / 24; }, just_over_one, 0x1p-56f},
  };
  for (const row& r : rows) {
    sample(r.f, r.nodes, 0, 0, 1);
    const float expected = term_by_term(r.x, r.y, 0, 0, 1, 1, r.nodes, r.nodes);
    EXPECT_NE(expected, 0.0f);
    EXPECT_TRUE(same_bits(b.newton_2(r.x, r.y, 0, 0, 1, 1, r.nodes, r.nodes), expected)) << r.nodes << " nodes";
  }
}

// "sse2_K10" for a square grid from the origin, "avx2_M3xN7" for a rectangle, and a number
// after it for a grid with its own origin and steps.
std::string build_and_grid(const testing::TestParamInfo<Newton2Build::ParamType>& p) {
  const auto [b, g] = p.param;
  std::string name = std::string(b.name) + "_" +
                     (g.m == g.n ? "K" + std::to_string(g.m) : "M" + std::to_string(g.m) + "xN" + std::to_string(g.n));
  if (g.x0 != 0 || g.y0 != 0 || g.h != g.k) name += "_" + std::to_string(p.index);
  return name;
}
INSTANTIATE_TEST_SUITE_P(EachBuild, Newton2Build,
                         testing::Combine(testing::ValuesIn(builds), testing::ValuesIn(grids())), build_and_grid);
INSTANTIATE_TEST_SUITE_P(EachBuild, Newton2EachBuild, testing::ValuesIn(builds),
                         [](const testing::TestParamInfo<build>& p) { return std::string(p.param.name); });

}  // namespace
