#include "number_format.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

struct format_case {
  float value;
  const char* text;
};

void PrintTo(const format_case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberFormat : public testing::TestWithParam<format_case> {};

TEST_P(NumberFormat, WritesTheValue) {
  EXPECT_EQ(console::format_number(GetParam().value), GetParam().text);
}

// A case is named by the text it expects: "2.724774e-05" is as_2_724774e_minus05, and a value
// with its sign bit set is as_minus_.... A text expected again gets _again.
std::string name_of(const testing::TestParamInfo<format_case>& info) {
  static std::set<std::string> named;
  std::string name = std::signbit(info.param.value) ? "as_minus_" : "as_";
  std::string_view text = info.param.text;
  if (text.front() == '-') text.remove_prefix(1);
  for (char c : text) {
    if (c == '.')
      name += '_';
    else if (c == '+')
      name += "_plus";
    else if (c == '-')
      name += "_minus";
    else
      name += c;
  }
  while (!named.insert(name).second) name += "_again";
  return name;
}

constexpr float inf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormat,
    testing::Values(
        // Whole numbers and trailing zeros.
        format_case{10.0f, "10"}, format_case{0.5f, "0.5"}, format_case{0.0f, "0"},
        format_case{-0.0f, "-0"}, format_case{-3.0f, "-3"},
        // 22.3042 as a float is 22.30419921875.
        format_case{22.3042f, "22.304199"}, format_case{-22.3042f, "-22.304199"},
        // 56.000202178955078125
        format_case{56.000202f, "56.000202"},
        // Halves go away from zero on the exact value (printf would give 0.007812).
        format_case{0.0078125f, "0.007813"}, format_case{-0.0078125f, "-0.007813"},
        // 12345665 is exact: 1.2345665e+07 is a half in the exponent form too.
        format_case{12345665.0f, "1.234567e+07"},
        // Near 1e-4: 0.0001f is 9.99999997...e-05, whose leading digit is at 10^-5, so it
        // takes the exponent form, where the rounding carries.
        format_case{0.0001f, "1e-04"}, format_case{1.0001e-4f, "0.0001"},
        format_case{0.00012345f, "0.000123"}, format_case{2.724774e-05f, "2.724774e-05"},
        // Near 1e7: below it the fixed form, from it on the exponent form.
        format_case{9999999.0f, "9999999"}, format_case{1e7f, "1e+07"},
        format_case{15000000.0f, "1.5e+07"}, format_case{123456789.0f, "1.234568e+08"},
        // Rounding that carries into a new leading digit.
        format_case{9.9999999f, "10"}, format_case{0.9999999f, "1"},
        format_case{0.0099999998f, "0.01"}, format_case{999999.9375f, "999999.9375"},
        // The ends of the float range.
        format_case{std::numeric_limits<float>::max(), "3.402823e+38"},
        format_case{std::numeric_limits<float>::denorm_min(), "1.401298e-45"},
        format_case{-std::numeric_limits<float>::denorm_min(), "-1.401298e-45"},
        // Not a number and the infinities.
        format_case{std::nanf(""), "nan"}, format_case{-std::nanf(""), "nan"},
        format_case{inf, "inf"}, format_case{-inf, "-inf"}),
    name_of);

}  // namespace
