// The sampled grid is plomet's test function at the nodes, bit for bit.
#include "plomet/function.h"

#include <cstring>

#include <gtest/gtest.h>

#include "plomet/globals.h"
#include "report/sampling.h"

namespace {

TEST(PlometSampling, EveryNodeIsTheTestFunction) {
  sample(9.0f, power);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      const float expected = f_(static_cast<float>(i) * 0.5f, static_cast<float>(j) * 0.5f);
      EXPECT_EQ(std::memcmp(&z[i][j], &expected, sizeof expected), 0)
          << "node " << i << "," << j << ": " << z[i][j] << " instead of " << expected;
    }
}

}  // namespace
