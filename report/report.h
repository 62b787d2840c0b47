// The console texts both programs write around the interpolation: the point dialogue, which
// asks for the point and writes the exact value there, and the result block, which writes one
// interpolation on a K x K grid of spacing 5/K from the origin (sampled as sampling.h does)
// and its relative error.
#pragma once

/// What the labels of the dialogue and the result block mean, for --help: several lines.
extern const char* const output_labels;

/// Asks for the point and reads it into _x and _y; writes the exact value f_(_x, _y) and
/// returns it. Input that is not a number ends the program (status 2) with a message on
/// standard error that names the program and the coordinate.
float point_dialogue(float& _x, float& _y, float (*f_)(float, float));

/// Interpolates the point on the first K x K nodes of the grid z (spacing 5/K) and writes
/// the value and its relative error p = abs(y_ - y) / y_ * 100 in percent, the divisor with its
/// sign. Returns the interpolated value.
float result_block(float K, float _x, float _y, float y_);
