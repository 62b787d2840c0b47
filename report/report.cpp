/*
 * Runs the console side of an interpolation: it asks for a point, prints the exact function value
 * there, then prints an approximation and its error. The float point_dialogue returns is the y_
 * that result_block measures the error against. The grid must be sampled before result_block runs,
 * with k = K - 1, so that sampling and interpolation share the spacing 5/K.
 */
#include "report.h"

#include "console/process.h"
#include "console/reader.h"
#include "console/text.h"
#include "core/extended.h"
#include "core/newton_2.h"

using console::put;

namespace {

// Code page 866: "Введите точку, для котoрой производится интерполирование.\n", with a
// Latin "o" (0x6F) as the fourth letter of "котoрой".
constexpr const char* prompt =
    "\x82\xA2\xA5\xA4\xA8\xE2\xA5 \xE2\xAE\xE7\xAA\xE3, \xA4\xAB\xEF \xAA\xAE\xE2o\xE0\xAE\xA9 "
    "\xAF\xE0\xAE\xA8\xA7\xA2\xAE\xA4\xA8\xE2\xE1\xEF "
    "\xA8\xAD\xE2\xA5\xE0\xAF\xAE\xAB\xA8\xE0\xAE\xA2\xA0\xAD\xA8\xA5.\n";

}  // namespace

const char* const output_labels =
    "Output:\n"
    "  Ytochn=    the exact value at the point\n"
    "  kol_razb=  K, the number of nodes per axis of the grid\n"
    "  y~         the value interpolated on that grid\n"
    "  p=         the relative error |exact - interpolated| / exact * 100 in percent\n"
    "             (-0: exact to the last bit; nan where the exact value is 0)\n";

namespace {

float read_or_fail(const char* what) {
  const console::coordinate c = console::read_coordinate();
  // A failed read is told apart from a bad number first; neither call may return, since value()
  // needs a number.
  if (c.input_failed) console::fail_on_input("cannot read the input", c.number.reason());
  if (!c.number) console::fail_on_input(what, c.number.reason());
  return c.number.value();
}

}  // namespace

float point_dialogue(float& _x, float& _y, float (*f_)(float, float)) {
  put(prompt);
  put("x=");
  _x = read_or_fail("x");
  put("\ny=");
  _y = read_or_fail("y");
  console::finish_line();
  put("\n\n");
  put("Ytochn=");
  float y_ = f_(_x, _y);
  put(y_);
  put("\n");
  put("Resultation :)\n\n");
  return y_;
}

float result_block(float K, float _x, float _y, float y_) {
  const float extent = 5.0f;
  const float percent = 100.0f;
  put("kol_razb=");
  put(K);
  put("   ");
  const float h = extent / K;
  // For K = 10 the spacing h is 0.5 and the last node lies at 4.5.
  float y = core::newton_2(_x, _y, 0, 0, h, h, static_cast<int>(K), static_cast<int>(K));
  put("y~");
  put(y);
  put("\n");
  // The cast to ext comes before the division, so the quotient and the percentage are rounded to
  // float once. With y_ = 2 and y = 1.5 this gives 0.5 / 2 * 100 = 25.
  float p = static_cast<float>(static_cast<ext>(core::abs(y_ - y)) / y_ * percent);
  put("p=");
  put(p);
  put("%\n\n");
  return y;
}
