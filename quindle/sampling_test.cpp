// The sampled grid of every size quindle uses is its test function at the nodes, bit for bit.
#include "quindle/function.h"

#include <cstring>

#include <gtest/gtest.h>

#include "report/sampling.h"

float z[core::grid_size][core::grid_size];

namespace {

TEST(QuindleSampling, EveryNodeOfEveryGridIsTheTestFunction) {
  for (float k = 3.0f; k <= 9.0f; k = k + 1.0f) {
    for (auto& row : z)
      for (float& v : row) v = -1.0f;
    sample(k, power);
    const float h_ = static_cast<float>(5.0f / (static_cast<ext>(k) + 1));
    const int K = static_cast<int>(k) + 1;
    for (int i = 0; i < core::grid_size; ++i)
      for (int j = 0; j < core::grid_size; ++j) {
        const float expected = i < K && j < K ? f_(static_cast<float>(i) * h_, static_cast<float>(j) * h_) : -1.0f;
        EXPECT_EQ(std::memcmp(&z[i][j], &expected, sizeof expected), 0)
            << "K = " << K << ", node " << i << "," << j << ": " << z[i][j] << " instead of " << expected;
      }
  }
}

}  // namespace
