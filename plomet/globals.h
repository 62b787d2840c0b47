// plomet's shared state: the point the user typed and its interpolated value, filled by main
// and read by the scene. The sample grid z is declared with the interpolation core.
#pragma once

#include "core/newton_2.h"

extern float _x, _y;  // the point
extern float y;       // the value interpolated there
