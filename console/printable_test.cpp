#include "printable.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "testing/harness/texts.h"

namespace console {
namespace {

using harness::repeated;

struct printable_case {
  const char* name;
  const char* codeset;
  std::string bytes;
  std::string shown;
};

void PrintTo(const printable_case& c, std::ostream* os) { *os << c.name; }

class Printable : public testing::TestWithParam<printable_case> {};

TEST_P(Printable, ShowsWhatATerminalShowsAsItselfAndEscapesTheRest) {
  EXPECT_EQ(printable(GetParam().bytes, GetParam().codeset, 40), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Printable,
    testing::Values(
        printable_case{"Empty", "UTF-8", "", ""},
        printable_case{"Ascii", "ASCII", "1,5e+x", "1,5e+x"},
        printable_case{"C0AndDel", "UTF-8", "a\x01\x1b[2J\x7f", "a\\x01\\x1b[2J\\x7f"},
        // U+009B, the one-byte CSI, and U+0085, both C1 controls.
        printable_case{"C1", "UTF-8", "\xc2\x9b" "2J\xc2\x85", "\\xc2\\x9b2J\\xc2\\x85"},
        printable_case{"FirstAfterC1", "UTF-8", "\xc2\xa1\xc2\xa9", "\xc2\xa1\xc2\xa9"},
        printable_case{"Letters", "UTF-8", "\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80",
                       "\xd0\x96\xe2\x82\xac\xf0\x9f\x98\x80"},
        printable_case{"InvalidBytes", "UTF-8", "\xff\xfe\x80", "\\xff\\xfe\\x80"},
        printable_case{"Overlong", "UTF-8", "\xc0\xaf", "\\xc0\\xaf"},
        printable_case{"Surrogate", "UTF-8", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        printable_case{"CutShortAtTheEnd", "UTF-8", "a\xe2\x82", "a\\xe2\\x82"},
        printable_case{"HighBytesInAscii", "ASCII", "\xd0\x96\xc2\x9b", "\\xd0\\x96\\xc2\\x9b"},
        printable_case{"UnknownCharacterSetShowsAscii", "", "a\xd0\x96", "a\\xd0\\x96"},
        // In another character set: KOI8-R's letters as they are, its no-break space (0x9A)
        // escaped.
        printable_case{"Koi8", "KOI8-R", "\xd6\x9a", "\xd6\\x9a"},
        // What a terminal shows as nothing, as a space or as a line break, and what reorders
        // the text around it, escaped as the controls are; a combining accent is a mark.
        printable_case{"NoBreakSpace", "UTF-8", "1.3\xc2\xa0" "2.7", "1.3\\xc2\\xa0" "2.7"},
        printable_case{"IdeographicSpace", "UTF-8", "a\xe3\x80\x80", "a\\xe3\\x80\\x80"},
        printable_case{"ZeroWidthSpace", "UTF-8", "\xe2\x80\x8b" "1", "\\xe2\\x80\\x8b" "1"},
        printable_case{"SoftHyphen", "UTF-8", "1\xc2\xad" "5", "1\\xc2\\xad" "5"},
        printable_case{"ByteOrderMark", "UTF-8", "\xef\xbb\xbf" "1.5", "\\xef\\xbb\\xbf" "1.5"},
        printable_case{"RightToLeftOverride", "UTF-8", "\xe2\x80\xae" "abc", "\\xe2\\x80\\xae" "abc"},
        printable_case{"LeftToRightIsolate", "UTF-8", "\xe2\x81\xa6" "abc", "\\xe2\\x81\\xa6" "abc"},
        printable_case{"LineSeparator", "UTF-8", "a\xe2\x80\xa8" "b", "a\\xe2\\x80\\xa8" "b"},
        printable_case{"ParagraphSeparator", "UTF-8", "a\xe2\x80\xa9" "b", "a\\xe2\\x80\\xa9" "b"},
        printable_case{"CombiningAccent", "UTF-8", "e\xcc\x81", "e\xcc\x81"},
        // At 40 bytes the rest is cut, between two characters.
        printable_case{"CutBetweenLetters", "UTF-8", "a" + repeated("\xd0\xb6", 25),
                       "a" + repeated("\xd0\xb6", 20) + "..."},
        printable_case{"NotCutAtForty", "ASCII", std::string(40, 'x'), std::string(40, 'x')},
        printable_case{"CutAfterForty", "ASCII", std::string(41, 'x'), std::string(40, 'x') + "..."},
        printable_case{"EscapesAreNotCut", "ASCII", std::string(39, 'x') + "\x01\x02",
                       std::string(39, 'x') + "\\x01..."}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace console
