// The evaluation behind newton_2, compiled twice: once for every x86-64 processor (SSE2) and
// once with -mavx2. Both builds do the same float operations in the same order; they differ in
// the width V of the vectors that carry V columns or V pairs of the table at a time, and in the
// turning of V x V floats on their side, the one step written for each width. The AVX2 build
// also carries the sum along the pass along y for square grids (along_y_with_sum).
#include <algorithm>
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

// Pairs (order a along x, node i along x) in the order of a row of the table, node by node:
// the M orders at node 0, then the M - 1 at node 1, and so on (order a exists at the nodes
// i < M - a). The differences the sum reads, those at node 0, are the first M pairs: pair a.
constexpr int pairs(int M) { return M * (M + 1) / 2; }
// Strips of V pairs in a row of M nodes along x, the last padded.
constexpr int strips(int M) { return (pairs(M) + V - 1) / V; }
constexpr int node_start(int i, int M) { return i * M - i * (i - 1) / 2; }  // pairs before node i
constexpr int pair(int a, int i, int M) { return node_start(i, M) + a; }

// Floats in a row of the table, whatever the size: the pairs of the largest grid, padded to
// whole vectors of either width.
constexpr int row_floats = (pairs(max_nodes) + 7) / 8 * 8;

// The first row of block b, with Nc nodes along y: block b' has Nc - b' rows.
constexpr std::ptrdiff_t block_row(std::ptrdiff_t b, std::ptrdiff_t Nc) { return b * Nc - b * (b - 1) / 2; }

// Block 0 of the table, the pure differences along x, for the V nodes along y from c: the
// columns c..c+V-1 of the M rows of z. Each pair is one vector of those V columns. The nodes
// are taken from the last to the first, each from order 0 up: order a at node i is order a-1
// at node i+1 minus order a-1 at node i, so that only the pairs of the node before are needed.
// As soon as the V pairs of a strip are there, they are turned on their side and stored as
// the rows c + q, q >= first_row, of block 0, so that the vectors stay in registers; the strips
// of node 0 come last. Zeros fill the pairs after the last one up to a whole V, and so the
// padding of those rows in every block.
template <int M, int first_row>
void along_x(float* block0, int c) {
  float* const column = block0 + c * row_floats;
  vec pair_[strips(M) * V];
  auto store_strip = [&](int p) {  // pairs p..p+V-1
    vec r[V];
    for (int q = 0; q < V; ++q) r[q] = pair_[p + q];
    transpose(r);
    for (int q = first_row; q < V; ++q) store(column + q * row_floats + p, r[q]);
  };
  for (int p = pairs(M); p < strips(M) * V; ++p) pair_[p] = vec{};
#pragma GCC unroll 10
  for (int i = M - 1; i >= 0; --i)
#pragma GCC unroll 10
    for (int a = 0; a < M - i; ++a) {
      const int p = pair(a, i, M);
      pair_[p] = a == 0 ? load(&z[i][c]) : pair_[pair(a - 1, i + 1, M)] - pair_[pair(a - 1, i, M)];
      // A strip is complete with its last pair at its first node: its pairs at later nodes
      // came before.
      const int first = p - p % V;
      if (first >= node_start(i, M) && (p % V == V - 1 || p + 1 == node_start(i + 1, M))) store_strip(first);
    }
}

// Every further block, V pairs at a time: the Nc rows of block 0 of a strip in registers, and
// row j of block b the row j+1 of block b-1 minus its row j, stored as it is made. Block b
// follows block b-1, so the rows of a strip are stored in the order they lie. Blocks first to
// last of a strip, the rows in registers from one call to the next.
template <int Nc, int first, int last>
[[gnu::always_inline]] inline void along_y_blocks(vec (&row)[Nc], float* strip) {
  if constexpr (first == 1) {
#pragma GCC unroll 10
    for (int j = 0; j < Nc; ++j) row[j] = load(strip + j * row_floats);
  }
  int out = block_row(first, Nc);
#pragma GCC unroll 10
  for (int b = first; b <= last; ++b)
#pragma GCC unroll 10
    for (int j = 0; j < Nc - b; ++j, ++out) {
      row[j] = row[j + 1] - row[j];
      store(strip + out * row_floats, row[j]);
    }
}

template <int Nc>
void along_y(float* d, int strips) {
  for (int s = 0; s < strips; ++s) {
    vec row[Nc];
    along_y_blocks<Nc, 1, Nc - 1>(row, d + s * V);
  }
}

constexpr auto binomial = [] {
  std::array<std::array<float, 12>, max_nodes> c{};  // rows padded to whole vectors of 4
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

// The sum of the terms of total order 1..N, added to z[0][0], from the table d of Nc nodes
// along y: the difference of order a along x and b along y at node (0, 0) is the first row
// of block b, at pair a.
//
// F(P, Q, i, j) multiplies the factors of P first, then those of Q, so it grows from
// F(P, Q, i - 1, j) by one factor of Q, and F(P, Q, i, i) from F(P, Q, i - 1, i - 1) by one of
// P: product[j] holds F(P, Q, i, j), rounded to a float at every step as F rounds it. Each
// factor P - t or Q - t is formed in `real`: the extended format as F does, or a double where
// that gives the same floats (see exact_in_double).
template <class real, int N>
float newton_sum(const float* d, std::ptrdiff_t Nc, float P, float Q) {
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
      f_ = d[block_row(i - j, Nc) * row_floats + j] * f_;
      s_ = f_ + s_;
    }
    const float f = s_ * inverse_factorial[i];
    s = f + s;
  }
  return s;
}

#if defined(__AVX2__)
// The sum carried along the pass along y, for a square grid of K nodes and factors that are
// exact in a double. The pass alone is bound by the rate of its stores, and the sum by the
// latency of its chains of products and additions; after the strips that hold node 0 (the
// first, in the order of the pairs), every half strip is followed by the next orders of the
// sum, so that their chains run while the stores go on. Every operation is that of
// newton_sum, in its order; the products F(P, Q, i, j) of an order are made four at a time,
// each lane a product in a double rounded once to a float, as to_float rounds it.
template <int l>
float lane(__m128 x) {
  return _mm_cvtss_f32(_mm_shuffle_ps(x, x, l));
}

// Lane j of order i: j - (i - 1), so that Q plus it is the factor Q - (i-1-j) of F(P, Q, i, j).
constexpr auto q_offsets = [] {
  std::array<std::array<double, 12>, max_nodes> o{};
  for (int i = 0; i < max_nodes; ++i)
    for (int j = 0; j < 12; ++j) o[i][j] = j - (i - 1);
  return o;
}();

struct running_sum {
  __m128 F[3];  // lane j: F(P, Q, i, j) of the last order i, zero beyond it
  __m256d Qs;   // Q in every lane
  double P;
  float s;

  running_sum(float P_, float Q)
      : F{_mm_setr_ps(1.0f, 0, 0, 0), _mm_setzero_ps(), _mm_setzero_ps()}, Qs(_mm256_set1_pd(Q)), P(P_), s(z[0][0]) {}

  // F(P, Q, i, j) = F(P, Q, i - 1, j) (Q - (i-1-j)) in lanes 4q..4q+3.
  template <int i, int q>
  [[gnu::always_inline]] void times_q() {
    asm("" : "+x"(Qs));  // the factors of each order made here, not all of them at the start
    const __m256d factor = _mm256_add_pd(Qs, _mm256_loadu_pd(&q_offsets[i][4 * q]));
    F[q] = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(F[q]), factor));
  }

  // The terms of order i from the table of Nc nodes along y.
  template <int i, int Nc>
  [[gnu::always_inline]] void order(const float* d) {
    // Read from the table: left to itself, the compiler keeps the stored rows in registers
    // (spilling them) to take these differences from them.
    asm("" : "+r"(d));
    constexpr int last = i - 1;
    const float diagonal = to_float(lane<last % 4>(F[last / 4]) * (P - last));  // F(P, Q, i, i)
    times_q<i, 0>();
    if constexpr (last >= 4) times_q<i, 1>();
    if constexpr (last >= 8) times_q<i, 2>();
    F[i / 4] = _mm_insert_ps(F[i / 4], _mm_set_ss(diagonal), (i % 4) << 4);
    __m128 f_[3];  // F(P, Q, i, j) * C(i, j)
    for (int q = 0; q <= i / 4; ++q) f_[q] = _mm_mul_ps(F[q], _mm_loadu_ps(&binomial[i][4 * q]));
    float s_ = 0;
    [&]<int... j>(std::integer_sequence<int, j...>) __attribute__((always_inline)) {
      ((s_ = d[block_row(i - j, Nc) * row_floats + j] * lane<j % 4>(f_[j / 4]) + s_), ...);
    }(std::make_integer_sequence<int, i + 1>());
    const float f = s_ * inverse_factorial[i];
    s = f + s;
  }

  template <int first, int last, int Nc>
  [[gnu::always_inline]] void orders(const float* d) {
    [&]<int... t>(std::integer_sequence<int, t...>) __attribute__((always_inline)) {
      (order<first + t, Nc>(d), ...);
    }(std::make_integer_sequence<int, last - first + 1>());
  }
};

// The K - 1 orders are spread evenly over the 2 * strips halves of the strips, in order; the
// first strip holds the differences at node 0 of orders 0..V-1 along x, the second the rest.
template <int K>
constexpr int orders_done(int half) {
  constexpr int N = K - 1, halves = 2 * strips(K);
  return half < 0 ? 0 : std::min(N, (N * (half + 1) + halves - 1) / halves);
}

// The last block of the first half of a strip: about half its stores.
constexpr int half_block(int Nc) {
  int stored = 0, b = 0;
  while (b < Nc - 1 && 2 * stored < (Nc - 1) * Nc / 2) stored += Nc - ++b;
  return b;
}

// Whether each order reads only differences stored before it: order i after half s reads
// dy^(i-j) dx^j at node 0, pair j, stored in block i - j of strip j / V.
template <int K>
constexpr bool reads_only_stored() {
  for (int half = 0; half < 2 * strips(K); ++half)
    for (int i = orders_done<K>(half - 1) + 1; i <= orders_done<K>(half); ++i)
      for (int j = 0; j <= i; ++j) {
        const int b = i - j, stored = b == 0 ? -1 : 2 * (j / V) + (b > half_block(K) ? 1 : 0);
        if (stored > half) return false;
      }
  return true;
}
static_assert(reads_only_stored<6>() && reads_only_stored<7>() && reads_only_stored<8>() && reads_only_stored<9>() &&
              reads_only_stored<10>());

template <int K, int t>
[[gnu::always_inline]] inline void strip_with_sum(float* d, running_sum& sum) {
  constexpr int h = half_block(K);
  vec row[K];
  along_y_blocks<K, 1, h>(row, d + t * V);
  sum.orders<orders_done<K>(2 * t - 1) + 1, orders_done<K>(2 * t), K>(d);
  along_y_blocks<K, h + 1, K - 1>(row, d + t * V);
  sum.orders<orders_done<K>(2 * t) + 1, orders_done<K>(2 * t + 1), K>(d);
}

template <int K>
float along_y_with_sum(float* d, float P, float Q) {
  running_sum sum(P, Q);
  [&]<int... t>(std::integer_sequence<int, t...>) __attribute__((always_inline)) {
    (strip_with_sum<K, t>(d, sum), ...);
  }(std::make_integer_sequence<int, strips(K)>());
  return sum.s;
}
#endif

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
#if defined(__AVX2__)
// The sum is carried along the pass for square grids of this many nodes and more: smaller ones
// have too few strips to hide it behind.
constexpr int smallest_carried = 6;
template <int... t>
constexpr auto with_sums(std::integer_sequence<int, t...>) {
  return std::array{along_y_with_sum<t + smallest_carried>...};
}
#endif
constexpr auto sizes = std::make_integer_sequence<int, max_nodes>();

float evaluate(float x_, float y_, float x0, float y0, float h, float k, int m, int n) {
  m = m - 1;
  n = n - 1;
  const int N = m < n ? m : n;

  const float P = static_cast<float>((static_cast<ext>(x_) - x0) / h);
  const float Q = static_cast<float>((static_cast<ext>(y_) - y0) / k);
  // Made now, so that their divisions run beside the pass along x, not after it where the
  // sum waits for them.
  asm volatile("" : : "x"(P), "x"(Q));

  // The table, in the layout of the header comment: block b holds n + 1 - b rows of row_floats
  // floats, a row all pairs (order along x, node along x) at one node along y.
  const int M = m + 1, Nc = n + 1;
  alignas(64) float d[row_floats * pairs(max_nodes)];

  // Block 0, V columns of z at a time up to the last tail_columns columns of z, which are read as its
  // last V columns with only their own rows stored. A group of columns that reaches past the
  // last node along y also stores rows past block 0: rows that block 1 writes again later, or
  // that lie beyond the table and are never read.
  constexpr int tail_columns = max_nodes % V;
  static constexpr auto along_x_ = x_passes<0>(sizes);
  static constexpr auto along_x_tail = x_passes<V - tail_columns>(sizes);
  for (int c = 0; c < Nc && c < max_nodes - tail_columns; c += V) along_x_[m](d, c);
  if (Nc > max_nodes - tail_columns) along_x_tail[m](d, max_nodes - V);

  const bool in_double = exact_in_double(P) && exact_in_double(Q);
#if defined(__AVX2__)
  static constexpr auto along_y_with_sum_ =
      with_sums(std::make_integer_sequence<int, max_nodes - smallest_carried + 1>());
  if (M == Nc && M >= smallest_carried && in_double) {
    return along_y_with_sum_[M - smallest_carried](d, P, Q);
  }
#endif
  static constexpr auto along_y_ = y_passes(sizes);
  along_y_[n](d, strips(M));

  static constexpr auto sums_in_double = sums<double>(sizes);
  static constexpr auto sums_in_extended = sums<ext>(sizes);
  return (in_double ? sums_in_double : sums_in_extended)[N](d, Nc, P, Q);
}

}  // namespace

float NEWTON_2_BUILD(float x_, float y_, float x0, float y0, float h, float k, int m, int n) {
  return evaluate(x_, y_, x0, y0, h, k, m, n);
}

}  // namespace core
