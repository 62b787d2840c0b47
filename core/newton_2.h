// Newton's forward-difference interpolation of a function of two variables.
//
// Storage: the sample grid `z` is a 10 x 10 array of floats owned by the program that links
// this module. z[i][j] is the value at node (x0 + i*h, y0 + j*k): the first index runs along
// x, the second along y. A call reads only z[0..m-1][0..n-1].
//
// Method: a call builds the complete table of forward differences (pure along x, pure along
// y, and every mixed order up to m-1 along x and n-1 along y), then sums the Newton terms
// grouped by total order up to N = min(m, n) - 1:
//
//   z00 + sum_{i=1..N} 1/i! sum_{j=0..i} C(i,j) P^[j] Q^[i-j] dx^j dy^(i-j) z00,
//
// with P = (x - x0)/h, Q = (y - y0)/k and P^[r] = P(P-1)...(P-r+1).
//
// Exactness: the result reproduces every node (a, b) with a + b <= N, and equals any
// polynomial of total degree <= N everywhere, up to single-precision rounding. Outside the
// grid the same polynomial extrapolates.
//
// Arithmetic: every stored intermediate is a float; expressions of several operations are
// evaluated in extended precision (see extended.h). The order of operations is fixed and the
// result is reproducible to the last bit.
//
// Cost: about (m*n)^2 / 4 float subtractions for the table, rebuilt on every call, and
// O(N^2) operations for the sum. Nothing is cached between calls.
#pragma once

/// The sample grid, defined by each program.
extern float z[10][10];

// The module's functions live in a namespace of their own so that `abs` does not meet the
// standard library's overloads of the same name.
namespace core {

/// |x| the way the programs measure the error: x when x > 0, otherwise -x (so abs(0) is -0).
float abs(float x);

/// n! for 0 <= n <= 9, as the product 1*2*...*n.
constexpr long fakt(int n) {
  long f = 1;
  for (int t = 1; t <= n; ++t) f *= t;
  return f;
}

/// The binomial coefficient fakt(n) / (fakt(k) * fakt(n-k)) for 0 <= k <= n <= 9.
constexpr long Cnk(int n, int k) { return fakt(n) / (fakt(k) * fakt(n - k)); }

/// p(p-1)...(p-k+1) * q(q-1)...(q-(n-k)+1), the running product stored as a float after
/// every factor, the factors of p first. Requires 0 <= k <= n.
float F(float p, float q, int n, int k);

/// The Newton interpolant at (x_, y_) of the grid z with origin (x0, y0), steps h along x and
/// k along y, and m x n nodes. Requires 1 <= m, n <= 10 and non-zero steps.
float newton_2(float x_, float y_, float x0, float y0, float h, float k, int m, int n);

}  // namespace core
