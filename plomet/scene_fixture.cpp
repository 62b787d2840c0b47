/*
 * Writes plomet's global grid and point directly, without sampling.
 */
#include "scene_fixture.h"

#include <cmath>

#include "plomet/globals.h"

void fill_scene(float height) {
  // Node (2, 4) gets 1 + 2^1.75, about 4.36.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      z[i][j] = static_cast<float>(std::pow(0.5 * i, 1.75) + std::pow(0.5 * j, 1.75));
  _x = 1.3f;
  _y = 2.7f;
  y = height;
}
