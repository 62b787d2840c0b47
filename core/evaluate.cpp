// The evaluation behind newton_2, compiled twice: once for every x86-64 processor (SSE2) and
// once with -mavx2. Both builds do the same float operations in the same order; they differ in
// the width of the vectors the compiler uses, and in how a block of the table is turned on its
// side (4 x 4 or 8 x 8 floats in registers).
#include <array>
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

constexpr int kMax = grid_size;
// out[t] = in[t + step] - in[t] for t < length; the two runs do not overlap. One float
// subtraction per entry gives the float the extended evaluation would store.
void difference(float* __restrict out, const float* __restrict in, int step, int length) {
  for (int t = 0; t < length; ++t) out[t] = in[t + step] - in[t];
}

// Turns a V x V block on its side in registers: reads V rows of V floats, `in_step` apart,
// and writes them as V columns, `out_step` apart.
#if defined(__AVX2__)
constexpr int V = 8;
void transpose(const float* in, int in_step, float* out, int out_step) {
  // Rows q and q + 4 share a register, [row q, columns 0-3 | row q + 4, columns 0-3], and the
  // same for columns 4-7, so that what remains are shuffles within 128-bit lanes.
  __m256 r[8];
  for (int q = 0; q < 4; ++q) {
    const float* top = in + q * in_step;
    const float* bottom = in + (q + 4) * in_step;
    r[q] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(top)), _mm_loadu_ps(bottom), 1);
    r[q + 4] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(top + 4)), _mm_loadu_ps(bottom + 4), 1);
  }
  for (int h = 0; h < 8; h += 4) {
    const __m256 t0 = _mm256_unpacklo_ps(r[h], r[h + 1]), t1 = _mm256_unpackhi_ps(r[h], r[h + 1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[h + 2], r[h + 3]), t3 = _mm256_unpackhi_ps(r[h + 2], r[h + 3]);
    _mm256_storeu_ps(out + (h + 0) * out_step, _mm256_shuffle_ps(t0, t2, 0x44));
    _mm256_storeu_ps(out + (h + 1) * out_step, _mm256_shuffle_ps(t0, t2, 0xEE));
    _mm256_storeu_ps(out + (h + 2) * out_step, _mm256_shuffle_ps(t1, t3, 0x44));
    _mm256_storeu_ps(out + (h + 3) * out_step, _mm256_shuffle_ps(t1, t3, 0xEE));
  }
}
#else
constexpr int V = 4;
void transpose(const float* in, int in_step, float* out, int out_step) {
  __m128 r0 = _mm_loadu_ps(in), r1 = _mm_loadu_ps(in + in_step), r2 = _mm_loadu_ps(in + 2 * in_step),
         r3 = _mm_loadu_ps(in + 3 * in_step);
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  _mm_storeu_ps(out, r0);
  _mm_storeu_ps(out + out_step, r1);
  _mm_storeu_ps(out + 2 * out_step, r2);
  _mm_storeu_ps(out + 3 * out_step, r3);
}
#endif

// Vectors of V floats, and of V lane numbers.
using vec = float __attribute__((vector_size(V * sizeof(float))));
using lanes = int __attribute__((vector_size(V * sizeof(int))));

vec load(const float* p) {
  vec v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store(float* p, vec v) { std::memcpy(p, &v, sizeof v); }

template <int... t>
constexpr lanes numbered(std::integer_sequence<int, t...>) {
  return lanes{t...};
}
constexpr lanes lane = numbered(std::make_integer_sequence<int, V>());

// Floats in a row, padded to whole vectors.
constexpr int padded(int floats) { return (floats + V - 1) / V * V; }

// The largest table: pairs (order along x, node) and rows of along_x and d at m = n = 10.
constexpr int kPairs = kMax * (kMax + 1) / 2;
constexpr int kWidth = padded(kMax), kStride = padded(kPairs);

// The row's last kMax % V floats, the last V floats of the row moved down to the first lanes,
// the other lanes zero.
template <int... t>
vec row_tail(const float* row, std::integer_sequence<int, t...>) {
  constexpr int tail = kMax % V;
  return __builtin_shufflevector(load(row + kMax - V), vec{}, (t < tail ? V - tail + t : V)...);
}

// z[i][c..c+V-1], with zeros past the last node (j <= n - 1 = columns - 1), read without going
// past the end of a row of z.
vec grid_row(int i, int c, int columns) {
  const vec v = c + V <= kMax ? load(&z[i][c]) : row_tail(z[i], std::make_integer_sequence<int, V>());
  return lane < columns - c ? v : vec{};
}

constexpr auto binomial = [] {
  std::array<std::array<float, kMax>, kMax> c{};
  for (int i = 0; i < kMax; ++i)
    for (int j = 0; j <= i; ++j) c[i][j] = static_cast<float>(Cnk(i, j));
  return c;
}();

constexpr auto inverse_factorial = [] {
  std::array<float, kMax> f{};
  for (int i = 0; i < kMax; ++i) f[i] = static_cast<float>(1.0L / fakt(i));
  return f;
}();

float evaluate(float x_, float y_, float x0, float y0, float h, float k, int m, int n) {
  m = m - 1;
  n = n - 1;
  const int N = m < n ? m : n;

  const float P = static_cast<float>((static_cast<ext>(x_) - x0) / h);
  const float Q = static_cast<float>((static_cast<ext>(y_) - y0) / k);

  // The table, in the layout of the header comment. First the pure differences along x: a
  // row of nodes along y for each (order along x, node) pair. Then the same turned on its
  // side, V x V floats at a time, as block 0 of `d`: a row of pairs for each node along y;
  // every further block is one order along y higher than the one before. Rows are padded to
  // whole vectors, so that every load of a run meets the stores of the run before it one to
  // one (a load that straddles two recent stores waits until they reach the cache); the
  // padding is zeros and stays zeros.
  const int pairs = (m + 1) * (m + 2) / 2, columns = n + 1;
  const int width = padded(columns);  // floats in a row of along_x
  const int stride = padded(pairs);   // floats in a row of d
  alignas(64) float along_x[kStride * kWidth];
  for (int t = pairs * width; t < stride * width; ++t) along_x[t] = 0.0f;
  for (int i = 0; i <= m; ++i)
    for (int c = 0; c < width; c += V) store(along_x + i * width + c, grid_row(i, c, columns));
  float* lower = along_x;
  for (int a = 1; a <= m; ++a) {
    float* higher = lower + (m + 2 - a) * width;
    difference(higher, lower, width, (m + 1 - a) * width);
    lower = higher;
  }
  // Block 0 has `width` rows, the last of them padding; block b >= 1 has n + 1 - b.
  alignas(64) float d[(kWidth + kMax * (kMax - 1) / 2) * kStride];
  for (int p = 0; p < stride; p += V)
    for (int j = 0; j < width; j += V) transpose(along_x + p * width + j, width, d + j * stride + p, stride);

  // Entry 0 of the pairs of order a along x: a row holds m + 1 entries of order 0, m of order
  // 1, and so on.
  int first[kMax];
  for (int a = 0; a <= m; ++a) first[a] = a * (m + 1) - a * (a - 1) / 2;
  float* block[kMax];
  block[0] = d;
  block[1] = d + width * stride;
  float s = z[0][0];
  float product[kMax] = {1.0f};
  for (int b = 1; b <= n; ++b) {
    if (b > 1) block[b] = block[b - 1] + (n + 2 - b) * stride;
    difference(block[b], block[b - 1], stride, (n + 1 - b) * stride);
    // Every difference of total order i = b is in a block now: add the terms of that order
    // while the next block is being built, which also hides the latency of their x87 products.
    if (b <= N) {
      const int i = b;
      // F(P, Q, i, j) multiplies the factors of P first, then those of Q, so it grows from
      // F(P, Q, i - 1, j) by one factor of Q, and F(P, Q, i, i) from F(P, Q, i - 1, i - 1) by
      // one of P: product[j] holds F(P, Q, i, j), rounded at every step as F rounds it.
      product[i] = static_cast<float>(product[i - 1] * (static_cast<ext>(P) - (i - 1)));
      for (int r = 0; r < i; ++r) product[i - 1 - r] = static_cast<float>(product[i - 1 - r] * (static_cast<ext>(Q) - r));
      float s_ = 0;
      for (int j = 0; j <= i; ++j) {
        float f_ = binomial[i][j] * 1.0f;
        f_ = product[j] * f_;
        f_ = block[i - j][first[j]] * f_;
        s_ = f_ + s_;
      }
      const float f = s_ * inverse_factorial[i];
      s = f + s;
    }
  }
  return s;
}

}  // namespace

float NEWTON_2_BUILD(float x_, float y_, float x0, float y0, float h, float k, int m, int n) {
  return evaluate(x_, y_, x0, y0, h, k, m, n);
}

}  // namespace core
