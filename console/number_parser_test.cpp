// The number in one word: which words are numbers, the float each one gives, and what the
// problem with the others says. The expected floats are the compiler's own conversions of
// the same decimal literals and the limits of <limits>, not the library call the parser uses.
#include "number_parser.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace console {
namespace {

// The parser with words quoted as a message shows them in a character set.
support::result<float> parsed(const std::string& word, const char* codeset = "UTF-8") {
  return parse_coordinate(word, codeset);
}

struct number_case {
  const char* name;
  std::string word;
  float value;
};

void PrintTo(const number_case& c, std::ostream* os) { *os << c.name; }

class Number : public testing::TestWithParam<number_case> {};

TEST_P(Number, IsTheNearestFloat) {
  const support::result<float> c = parsed(GetParam().word);
  ASSERT_TRUE(c) << c.reason();
  EXPECT_EQ(c.value(), GetParam().value);
  EXPECT_EQ(std::signbit(c.value()), std::signbit(GetParam().value)) << "the sign of a zero";
}

constexpr float float_max = std::numeric_limits<float>::max();
constexpr float smallest = std::numeric_limits<float>::denorm_min();

INSTANTIATE_TEST_SUITE_P(
    Words, Number,
    testing::Values(
        number_case{"Integer", "7", 7.0f}, number_case{"Fraction", "1.3", 1.3f},
        number_case{"Negative", "-2.75", -2.75f}, number_case{"Plus", "+2", 2.0f},
        number_case{"NoIntegerPart", ".5", 0.5f}, number_case{"NoFractionDigits", "5.", 5.0f},
        number_case{"Exponent", "1e3", 1000.0f}, number_case{"CapitalExponent", "25E-1", 2.5f},
        number_case{"SignedExponent", "1.5e+2", 150.0f}, number_case{"SmallExponent", "1e-3", 1e-3f},
        number_case{"NegativeZero", "-0", -0.0f}, number_case{"LeadingZeros", "000012.50", 12.5f},
        // Beyond what a float can tell apart: the nearest float.
        number_case{"ManyDigits", "3.14159265358979323846264338327950288", 3.14159265f},
        // The largest float, and words just below the point halfway to 2^128 where rounding
        // would carry them beyond it.
        number_case{"LargestFloat", "3.4028235e38", float_max},
        number_case{"JustBelowOverflow", "3.402823567e38", float_max},
        number_case{"NegativeJustBelowOverflow", "-3.402823567e38", -float_max},
        // Below the smallest float: the nearest one, down to zero with the word's sign.
        number_case{"Subnormal", "1e-40", 1e-40f},
        number_case{"SmallestSubnormal", "1.4e-45", smallest},
        number_case{"UnderflowToZero", "1e-50", 0.0f},
        number_case{"NegativeUnderflowToZero", "-1e-50", -0.0f},
        number_case{"FarUnderflow", "1e-99999", 0.0f}),
    [](const auto& c) { return std::string(c.param.name); });

struct problem_case {
  const char* name;
  std::string word;
  std::string problem;
  const char* codeset = "UTF-8";
};

void PrintTo(const problem_case& c, std::ostream* os) { *os << c.name; }

class NotANumber : public testing::TestWithParam<problem_case> {};

TEST_P(NotANumber, IsRefusedSayingWhy) {
  const support::result<float> c = parsed(GetParam().word, GetParam().codeset);
  ASSERT_FALSE(c) << c.value();
  EXPECT_EQ(c.reason(), GetParam().problem);
}

const std::string longest(4095, '0');  // with one more byte, a word of the longest length

std::string beyond_range(const std::string& shown) {
  return shown + " is beyond the range of a real number (about 3.4e+38)";
}

std::string with_a_comma(const std::string& word, const std::string& with_point) {
  return "\"" + word + "\" is not a number: write the decimal separator as a point, as in " + with_point;
}

INSTANTIATE_TEST_SUITE_P(
    Words, NotANumber,
    testing::Values(
        problem_case{"Empty", "", "no number was given (end of input)"},
        problem_case{"Letters", "abc", "\"abc\" is not a number"},
        problem_case{"OnlyAPoint", ".", "\".\" is not a number"},
        problem_case{"OnlyASign", "-", "\"-\" is not a number"},
        problem_case{"TwoSigns", "+-1", "\"+-1\" is not a number"},
        problem_case{"TwoPoints", "1.2.3", "\"1.2.3\" is not a number"},
        problem_case{"NoMantissa", "e5", "\"e5\" is not a number"},
        problem_case{"NoExponentDigits", "1e", "\"1e\" is not a number"},
        problem_case{"ExponentSignOnly", "1e+", "\"1e+\" is not a number"},
        problem_case{"TrailingLetter", "2x", "\"2x\" is not a number"},
        problem_case{"Hexadecimal", "0x10", "\"0x10\" is not a number"},
        problem_case{"HexadecimalFloat", "0x1p3", "\"0x1p3\" is not a number"},
        problem_case{"Infinity", "inf", "\"inf\" is not a number"},
        problem_case{"NotANumber", "nan", "\"nan\" is not a number"},
        problem_case{"Comma", "1,5", with_a_comma("1,5", "1.5")},
        problem_case{"CommaInTheExponentWord", "-2,5e3", with_a_comma("-2,5e3", "-2.5e3")},
        problem_case{"TwoCommas", "1,5,6", "\"1,5,6\" is not a number"},
        problem_case{"Overflow", "1e39", beyond_range("1e39")},
        problem_case{"JustAboveOverflow", "3.402823568e38", beyond_range("3.402823568e38")},
        problem_case{"NegativeOverflow", "-1e40", beyond_range("-1e40")},
        problem_case{"FarOverflow", "1e99999", beyond_range("1e99999")},
        // The word as a message shows it in the character set.
        problem_case{"LetterInUtf8", "\xd0\xb6", "\"\xd0\xb6\" is not a number"},
        problem_case{"LetterInASCII", "\xd0\xb6", "\"\\xd0\\xb6\" is not a number", "ANSI_X3.4-1968"},
        problem_case{"Controls", "1\x1b[2J", "\"1\\x1b[2J\" is not a number"},
        // At the longest length a word is still judged as a number; one byte more and it is
        // refused for its length alone.
        problem_case{"LongestWordBeyondRange", "1" + longest, beyond_range("1" + std::string(39, '0') + "...")},
        problem_case{"OneByteLongerThanAnyNumber", longest + "01",
                     "\"" + std::string(40, '0') + "...\" is not a number (it is longer than 4096 bytes)"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(NumberWord, OfTheLongestLengthIsRead) {
  EXPECT_EQ(longest.size() + 1, longest_word);
  const support::result<float> c = parsed(longest + "9");
  ASSERT_TRUE(c) << c.reason();
  EXPECT_EQ(c.value(), 9.0f);
}

}  // namespace
}  // namespace console
