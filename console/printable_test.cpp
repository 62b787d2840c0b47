#include "printable.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "testing/texts.h"

namespace console {
namespace {

using harness::repeated;

struct printable_case {
  const char* name;
  const char* locale;
  std::string bytes;
  std::string shown;
};

void PrintTo(const printable_case& c, std::ostream* os) { *os << c.name; }

class Printable : public testing::TestWithParam<printable_case> {};

TEST_P(Printable, ShowsWhatTheLocaleCanPrintAndEscapesTheRest) {
  locale_t locale = newlocale(LC_CTYPE_MASK, GetParam().locale, nullptr);
  ASSERT_NE(locale, nullptr) << GetParam().locale;
  EXPECT_EQ(printable(GetParam().bytes, locale, 40), GetParam().shown);
  freelocale(locale);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Printable,
    testing::Values(
        printable_case{"Empty", "C.UTF-8", "", ""},
        printable_case{"Ascii", "C", "1,5e+x", "1,5e+x"},
        printable_case{"C0AndDel", "C.UTF-8", "a\x01\x1b[2J\x7f", "a\\x01\\x1b[2J\\x7f"},
        // U+009B, the one-byte CSI, and U+0085, both C1 controls.
        printable_case{"C1", "C.UTF-8", "\xc2\x9b" "2J\xc2\x85", "\\xc2\\x9b2J\\xc2\\x85"},
        printable_case{"FirstAfterC1", "C.UTF-8", "\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9"},
        printable_case{"Letters", "C.UTF-8", "\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80",
                       "\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80"},
        printable_case{"InvalidBytes", "C.UTF-8", "\xff\xfe\x80", "\\xff\\xfe\\x80"},
        printable_case{"Overlong", "C.UTF-8", "\xc0\xaf", "\\xc0\\xaf"},
        printable_case{"Surrogate", "C.UTF-8", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        printable_case{"CutShortAtTheEnd", "C.UTF-8", "a\xe2\x82", "a\\xe2\\x82"},
        printable_case{"HighBytesInTheCLocale", "C", "\xd0\x96\xc2\x9b", "\\xd0\\x96\\xc2\\x9b"},
        // At 40 bytes the rest is cut, between two characters.
        printable_case{"CutBetweenLetters", "C.UTF-8", "a" + repeated("\xd0\xb6", 25),
                       "a" + repeated("\xd0\xb6", 20) + "..."},
        printable_case{"NotCutAtForty", "C", std::string(40, 'x'), std::string(40, 'x')},
        printable_case{"CutAfterForty", "C", std::string(41, 'x'), std::string(40, 'x') + "..."},
        printable_case{"EscapesAreNotCut", "C", std::string(39, 'x') + "\x01\x02",
                       std::string(39, 'x') + "\\x01..."}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace console
