// plomet's test function.
#pragma once

/// x^1.75 + y^1.75: each power by the C library's double-precision pow, the sum in extended
/// precision, rounded once. Not a number for a negative argument.
float f_(float x, float y);
