// What both programs do around the interpolation: the point dialogue, which asks for the point
// and writes the exact value there; the sampling of a K x K grid of spacing 5/K from the origin;
// and the result block, which writes one interpolation on that grid and its relative error.
#pragma once

/// Asks for the point and reads it into _x and _y; writes the exact value f_(_x, _y) and
/// returns it. Input that is not a number ends the program (status 2) with a message on
/// standard error that names `program` and the coordinate.
float point_dialogue(const char* program, float& _x, float& _y, float (*f_)(float, float));

/// Samples f_ on the first (k + 1) x (k + 1) nodes of the grid z, spacing 5 / (k + 1) from the
/// origin: z[i][j] = f_(i * h_, j * h_), the node indices counted as floats.
void sample(float k, float (*f_)(float, float));

/// Interpolates the point on the first K x K nodes of the grid z (spacing 5/K) and writes
/// the value and its relative error p = abs(y_ - y) / y_ * 100 in percent, the divisor with its
/// sign. Returns the interpolated value.
float result_block(float K, float _x, float _y, float y_);
