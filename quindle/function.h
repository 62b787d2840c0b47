// quindle's test function.
#pragma once

/// x^4 + y^4, as ((x*x)*x)*x + ((y*y)*y)*y in extended precision, rounded once.
float f_(float x, float y);
