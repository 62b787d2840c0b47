// The sampling of the grid: every node is the extended sum of the two coordinates' terms,
// rounded once, even where the terms need all 64 bits of the extended format.
#include "report/sampling.h"

#include <cstring>

#include <gtest/gtest.h>

float z[core::grid_size][core::grid_size];

namespace {

// 1 + 2^-24 + 2^-60 + x: at the nodes (multiples of 0.5) an extended value with bits 2^-59
// and 2^-60 that a double cannot hold, and they decide the rounding of the sum to float: at
// the origin the sum is 2 + 2^-23 + 2^-59, just above the midpoint of two floats.
ext term(float x) { return 1.0L + 0x1p-24L + 0x1p-60L + x; }

TEST(Sampling, RoundsTheExactExtendedSumOfTheTermsOnce) {
  sample(9.0f, term);
  EXPECT_EQ(z[0][0], 2.0f + 0x1p-22f);  // not 2, the float a sum without the low bits rounds to
}

// Every size, so that every arrangement of the nodes in blocks is met: the first K x K nodes
// are the terms' sums, and the nodes beyond them are left as they were.
TEST(Sampling, FillsExactlyTheNodesOfEachSize) {
  for (int K = 1; K <= core::grid_size; ++K) {
    std::memset(z, 0xff, sizeof z);
    sample(static_cast<float>(K - 1), term);
    const float h_ = static_cast<float>(5.0f / static_cast<ext>(K));
    for (int i = 0; i < core::grid_size; ++i)
      for (int j = 0; j < core::grid_size; ++j) {
        float expected;
        if (i < K && j < K)
          expected = static_cast<float>(term(static_cast<float>(i) * h_) + term(static_cast<float>(j) * h_));
        else
          std::memset(&expected, 0xff, sizeof expected);
        EXPECT_EQ(std::memcmp(&z[i][j], &expected, sizeof expected), 0) << K << " nodes, node " << i << "," << j;
      }
  }
}

}  // namespace
