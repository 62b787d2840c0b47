// The evaluation behind newton_2, compiled twice: once for every x86-64 processor (SSE2) and
// once with -mavx2. Both builds do the same float operations in the same order; they differ in
// the width V of the vectors that carry V columns or V pairs of the table at a time, and in the
// turning of V x V floats on their side, the one step written for each width.
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include <immintrin.h>

#include "builds.h"
#include "extended.h"
#include "newton_2.h"

#if defined(__AVX2__)
#define NEWTON_2_BUILD newton_2_avx2
#else
#define NEWTON_2_BUILD newton_2_sse2
#endif

namespace core {

namespace {

constexpr int max_nodes = grid_size;

// The width of the vectors: 8 floats with AVX2, 4 with SSE2.
#if defined(__AVX2__)
constexpr int V = 8;
#else
constexpr int V = 4;
#endif
using vec = float __attribute__((vector_size(V * sizeof(float))));

vec load(const float* p) {
  vec v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store(float* p, vec v) { std::memcpy(p, &v, sizeof v); }

// Turns V vectors of V floats on their side in registers: afterwards r[c][q] is what r[q][c]
// was.
#if defined(__AVX2__)
[[gnu::always_inline]] inline void transpose(vec (&r)[8]) {
  // Within each 128-bit half the four 4 x 4 blocks are turned; then the two blocks off the
  // diagonal change places.
  __m256 t[8], u[8];
  for (int q = 0; q < 8; q += 2) {
    t[q] = _mm256_unpacklo_ps(r[q], r[q + 1]);
    t[q + 1] = _mm256_unpackhi_ps(r[q], r[q + 1]);
  }
  for (int q = 0; q < 8; q += 4) {
    u[q] = _mm256_shuffle_ps(t[q], t[q + 2], 0x44);
    u[q + 1] = _mm256_shuffle_ps(t[q], t[q + 2], 0xEE);
    u[q + 2] = _mm256_shuffle_ps(t[q + 1], t[q + 3], 0x44);
    u[q + 3] = _mm256_shuffle_ps(t[q + 1], t[q + 3], 0xEE);
  }
  for (int q = 0; q < 4; ++q) {
    r[q] = _mm256_permute2f128_ps(u[q], u[q + 4], 0x20);
    r[q + 4] = _mm256_permute2f128_ps(u[q], u[q + 4], 0x31);
  }
}
#else
[[gnu::always_inline]] inline void transpose(vec (&r)[4]) {
  __m128 r0 = r[0], r1 = r[1], r2 = r[2], r3 = r[3];
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  r[0] = r0, r[1] = r1, r[2] = r2, r[3] = r3;
}
#endif

// Pairs (order a along x, node i along x) in the order of a row of the table: all nodes of
// order 0, then those of order 1, and so on; with M nodes along x, order a has M - a of them.
constexpr int pairs(int M) { return M * (M + 1) / 2; }
constexpr std::ptrdiff_t first_pair(std::ptrdiff_t a, std::ptrdiff_t M) { return a * M - a * (a - 1) / 2; }

// Floats in a row of the table, whatever the size: the pairs of the largest grid, padded to
// whole vectors of either width.
constexpr int row_floats = (pairs(max_nodes) + 7) / 8 * 8;

// The first row of block b, with Nc nodes along y: block b' has Nc - b' rows.
constexpr std::ptrdiff_t block_row(std::ptrdiff_t b, std::ptrdiff_t Nc) { return b * Nc - b * (b - 1) / 2; }

// Block 0 of the table, the pure differences along x, for the V nodes along y from c: the
// columns c..c+V-1 of the M rows of z. Each pair is one vector of those V columns; the pairs
// of order a are those of order a-1 one node further on, minus those. As soon as V pairs of a
// row are there, they are turned on their side and stored as the rows c + q, q >= first_row,
// of block 0, so that the vectors stay in registers. Zeros fill the pairs after the last one up
// to a whole V, and so the padding of those rows in every block.
template <int M, int first_row>
void along_x(float* block0, int c) {
  float* const column = block0 + c * row_floats;
  vec pair[pairs(M) + V];
  auto store_strip = [&](int p) {  // pairs p..p+V-1
    vec r[V];
    for (int q = 0; q < V; ++q) r[q] = pair[p + q];
    transpose(r);
    for (int q = first_row; q < V; ++q) store(column + q * row_floats + p, r[q]);
  };
  int p = 0;
#pragma GCC unroll 10
  for (int i = 0; i < M; ++i, ++p) {
    pair[p] = load(&z[i][c]);
    if (p % V == V - 1) store_strip(p + 1 - V);
  }
#pragma GCC unroll 10
  for (int a = 1; a < M; ++a)
#pragma GCC unroll 10
    for (int i = 0; i < M - a; ++i, ++p) {
      pair[p] = pair[p - (M - a)] - pair[p - (M - a + 1)];
      if (p % V == V - 1) store_strip(p + 1 - V);
    }
  if (p % V != 0) {
    const int last = p - p % V;
    for (; p % V != 0; ++p) pair[p] = vec{};
    store_strip(last);
  }
}

// Every further block, V pairs at a time: the Nc rows of block 0 of a strip in registers, and
// row j of block b the row j+1 of block b-1 minus its row j, stored as it is made. Block b
// follows block b-1, so the rows of a strip are stored in the order they lie.
template <int Nc>
void along_y(float* d, int strips) {
  for (int s = 0; s < strips; ++s) {
    float* const strip = d + s * V;
    vec row[Nc];
#pragma GCC unroll 10
    for (int j = 0; j < Nc; ++j) row[j] = load(strip + j * row_floats);
    int out = Nc;
#pragma GCC unroll 10
    for (int b = 1; b < Nc; ++b)
#pragma GCC unroll 10
      for (int j = 0; j < Nc - b; ++j, ++out) {
        row[j] = row[j + 1] - row[j];
        store(strip + out * row_floats, row[j]);
      }
  }
}

constexpr auto binomial = [] {
  std::array<std::array<float, max_nodes>, max_nodes> c{};
  for (int i = 0; i < max_nodes; ++i)
    for (int j = 0; j <= i; ++j) c[i][j] = static_cast<float>(Cnk(i, j));
  return c;
}();

constexpr auto inverse_factorial = [] {
  std::array<float, max_nodes> f{};
  for (int i = 0; i < max_nodes; ++i) f[i] = static_cast<float>(1.0L / fakt(i));
  return f;
}();

// The float nearest to x. For a double, the rounding is an instruction of its own that no
// optimisation can take away: GCC 12's vectoriser, packing two steps of a chain of products
// like the one below into one vector, has dropped the rounding of a cast between them (at -O3
// in a test of the chain alone, and in this one under -fsanitize=pointer-overflow). The
// extended format, which is never packed, keeps the cast.
float to_float(double x) {
  float f;
#if defined(__AVX__)
  asm("vcvtsd2ss %1, %1, %0" : "=x"(f) : "x"(x));
#else
  asm("xorps %0, %0\n\tcvtsd2ss %1, %0" : "=&x"(f) : "x"(x));  // no wait on the register's old value
#endif
  return f;
}
float to_float(ext x) { return static_cast<float>(x); }

// The sum of the terms of total order 1..N, added to z[0][0], from the table d of M x Nc
// nodes: the difference of order a along x and b along y at node (0, 0) is the first row of
// block b, at pair (a, 0).
//
// F(P, Q, i, j) multiplies the factors of P first, then those of Q, so it grows from
// F(P, Q, i - 1, j) by one factor of Q, and F(P, Q, i, i) from F(P, Q, i - 1, i - 1) by one of
// P: product[j] holds F(P, Q, i, j), rounded to a float at every step as F rounds it. Each
// factor P - t or Q - t is formed in `real`: the extended format as F does, or a double where
// that gives the same floats (see exact_in_double).
template <class real, int N>
float newton_sum(const float* d, std::ptrdiff_t M, std::ptrdiff_t Nc, float P, float Q) {
  float product[max_nodes] = {1.0f};
  float s = z[0][0];
#pragma GCC unroll 10
  for (int i = 1; i <= N; ++i) {
    product[i] = to_float(product[i - 1] * (static_cast<real>(P) - (i - 1)));
#pragma GCC unroll 10
    for (int j = i - 1; j >= 0; --j) product[j] = to_float(product[j] * (static_cast<real>(Q) - (i - 1 - j)));
    float s_ = 0;
#pragma GCC unroll 10
    for (int j = 0; j <= i; ++j) {
      float f_ = binomial[i][j] * 1.0f;
      f_ = product[j] * f_;
      f_ = d[block_row(i - j, Nc) * row_floats + first_pair(j, M)] * f_;
      s_ = f_ + s_;
    }
    const float f = s_ * inverse_factorial[i];
    s = f + s;
  }
  return s;
}

// Whether every factor x - t, 0 <= t < max_nodes - 1, and its product with any float are exact in
// a double, as they are in the extended format: then both round the same exact product to
// the same float. x - t then spans at most 29 bits: x = M 2^k with |M| < 2^24 and t <= 8, so
// for |x| >= 8 it has the bits of x or one more (x below 2^28), and below 8 it needs k >= -24.
bool exact_in_double(float x) {
  const float a = x < 0 ? -x : x;
  if (!(a < 8.0f)) return a < 0x1p28f;  // false for infinities and NaN
  const float scaled = a * 0x1p24f;     // exact, and below 2^27
  return scaled == static_cast<float>(static_cast<int>(scaled));
}

// The steps for every size, indexed by the nodes along an axis less one.
template <int first_row, int... t>
constexpr auto x_passes(std::integer_sequence<int, t...>) {
  return std::array{along_x<t + 1, first_row>...};
}
template <int... t>
constexpr auto y_passes(std::integer_sequence<int, t...>) {
  return std::array{along_y<t + 1>...};
}
template <class real, int... t>
constexpr auto sums(std::integer_sequence<int, t...>) {
  return std::array{newton_sum<real, t>...};
}
constexpr auto sizes = std::make_integer_sequence<int, max_nodes>();

float evaluate(float x_, float y_, float x0, float y0, float h, float k, int m, int n) {
  m = m - 1;
  n = n - 1;
  const int N = m < n ? m : n;

  const float P = static_cast<float>((static_cast<ext>(x_) - x0) / h);
  const float Q = static_cast<float>((static_cast<ext>(y_) - y0) / k);

  // The table, in the layout of the header comment: block b holds n + 1 - b rows of row_floats
  // floats, a row all pairs (order along x, node along x) at one node along y.
  const int M = m + 1, Nc = n + 1;
  alignas(64) float d[row_floats * pairs(max_nodes)];

  // Block 0, V columns of z at a time up to the last tail_columns columns of z, which are
  // read as its last V columns with only their own rows stored. A group of columns that reaches
  // past the last node along y also stores rows past block 0: rows that block 1 writes again
  // later, or that lie beyond the table and are never read.
  constexpr int tail_columns = max_nodes % V;
  static constexpr auto along_x_ = x_passes<0>(sizes);
  static constexpr auto along_x_tail = x_passes<V - tail_columns>(sizes);
  for (int c = 0; c < Nc && c < max_nodes - tail_columns; c += V) along_x_[m](d, c);
  if (Nc > max_nodes - tail_columns) along_x_tail[m](d, max_nodes - V);

  static constexpr auto along_y_ = y_passes(sizes);
  along_y_[n](d, (pairs(M) + V - 1) / V);

  static constexpr auto in_double = sums<double>(sizes);
  static constexpr auto in_extended = sums<ext>(sizes);
  return (exact_in_double(P) && exact_in_double(Q) ? in_double : in_extended)[N](d, M, Nc, P, Q);
}

}  // namespace

float NEWTON_2_BUILD(float x_, float y_, float x0, float y0, float h, float k, int m, int n) {
  return evaluate(x_, y_, x0, y0, h, k, m, n);
}

}  // namespace core
