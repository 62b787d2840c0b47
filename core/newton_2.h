// Newton's forward-difference interpolation of a function of two variables.
//
// Storage: the sample grid `z` is a grid_size x grid_size (10 x 10) array of floats owned by
// the program that links this module. z[i][j] is the value at node (x0 + i*h, y0 + j*k): the
// first index runs along x, the second along y. A call reads only z[0..m-1][0..n-1].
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
// result is reproducible to the last bit. A factor P - t of the products is formed in a double
// where that is exact and its product with a float too, as it is in the extended format, so
// that both round the same number to the same float.
//
// Cost: the table has m(m+1)/2 * n(n+1)/2 entries, all rebuilt on every call: at m = n = 10,
// 3,025, of which 100 are the copy of the grid and 2,925 one float subtraction each. The sum
// takes O(N^2) operations more. Nothing is cached between calls. The table is stored as 385
// vectors of 8 floats (770 of 4 with SSE2); on the processor measured one vector store retires
// a cycle whatever the order of the stores, and that count is the floor of a call: the
// subtractions, the turning of vectors and the sum are arranged to run beside the stores.
//
// Layout of the table. The entry dx^a dy^b z at node (i, j) exists for i <= m-1-a and
// j <= n-1-b; the pairs (a, i) of an order along x and a node along x are numbered in rows,
// node by node: (0,0) (1,0) ... (m-1,0) (0,1) ... (m-2,1) ... (0,m-1), so that the entries the
// sum reads, those at node 0, come first. A row holds the pairs at one node j along y in 56
// floats, room for the 55 pairs of the largest grid; they are stored as whole vectors of V = 4
// (SSE2) or 8 (AVX2) floats, the last padded with zeros. Block b holds the differences of
// order b along y, every order along x at once, in n - b rows j = 0..n-1-b, block after block
// (m = n = 3 shown; "x" is dx, "y" is dy):
//
//                   pair:  (0,0)    (1,0)     (2,0)      (0,1)    (1,1)     (0,2)
//        block 0   j = 0   z00      x z00     xx z00     z10      x z10     z20
//                  j = 1   z01      x z01     xx z01     z11      x z11     z21
//                  j = 2   z02      x z02     xx z02     z12      x z12     z22
//        block 1   j = 0   y z00    xy z00    xxy z00    y z10    xy z10    y z20
//                  j = 1   y z01    xy z01    xxy z01    y z11    xy z11    y z21
//        block 2   j = 0   yy z00   xyy z00   xxyy z00   yy z10   xyy z10   yy z20
//
// The table is built in two passes, V floats at a time:
//
//   1. Along x, V nodes j at a time: a vector of z[i][j..j+V-1] for each node i, taken from the
//      last node to the first, and at each node the orders up: order a at node i is order a-1
//      at node i+1 minus order a-1 at node i, in registers. Every V pairs are turned on their
//      side there, 4 x 4 or 8 x 8 floats, and stored as the part of V rows of block 0 that
//      those pairs fill.
//
//   2. Along y, a strip of V pairs at a time: the rows of block 0 in registers, and row j of
//      block b row j+1 of block b-1 minus row j, each stored as it is made.
//
// The sum reads the entries of node (0, 0): the first row of block b, at pair a, all of them
// in the first strips. The whole evaluation is built twice, for every x86-64 processor and for
// AVX2, and the program takes the one its processor runs when it is loaded; both give the same
// float. In the AVX2 build, for square grids of 6 x 6 nodes and more (those of the programs)
// and factors exact in a double, the sum is carried along pass 2: after each half of a strip
// the next orders, so that the latency of its chains of products and additions is spent while
// the strips are stored.
#pragma once

namespace core {

/// Nodes per axis of the sample grid: the largest m and n of a call.
constexpr int grid_size = 10;

}  // namespace core

/// The sample grid, defined by each program.
extern float z[core::grid_size][core::grid_size];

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
