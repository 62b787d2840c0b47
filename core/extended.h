// The arithmetic model of both programs: every stored real is an IEEE single, and an
// expression of two or more operations is evaluated in the x87 extended format (64-bit
// significand) and rounded once when it is stored.
//
// A single operation on two floats gives the same float whether it is carried out in
// single or in extended precision (64 >= 2*24 + 2, so the double rounding is harmless).
// Code may therefore write one-operation statements in plain float; every expression
// with more than one operation is written in `ext` explicitly.
#pragma once

#include <cfloat>
#include <limits>

using ext = long double;

static_assert(std::numeric_limits<ext>::digits == 64,
              "long double must be the x87 extended format with a 64-bit significand: "
              "the programs' results are defined by that arithmetic (build on x86 or x86-64 "
              "with GCC or Clang)");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "float must be an IEEE single");
static_assert(FLT_EVAL_METHOD == 0,
              "float arithmetic must be carried out in float (FLT_EVAL_METHOD 0, as with SSE on "
              "x86-64): with x87 arithmetic for float (i386, or -mfpmath=387) a float variable "
              "held in a register keeps extended precision, the values that must be rounded to "
              "float are not, and the results differ. Build for x86-64, or give -msse2 "
              "-mfpmath=sse for i386");
