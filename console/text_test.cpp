// The character sets the output is taken in, and what was typed brought back to code page 866
// for the console's transcript.
#include "text.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <iconv.h>

namespace console {
namespace {

TEST(OutputCodeset, IsOneATerminalShowsTheTextsIn) {
  // ASCII stays as it is, and no letter becomes a control byte.
  for (const char* shown : {"UTF-8", "utf8", "KOI8-R", "CP1251", "ISO-8859-5", "CP866", "ASCII",
                            "ANSI_X3.4-1968", "ISO-8859-1", "EUC-JP", "BIG5", "GB18030"})
    EXPECT_TRUE(shown_on_terminals(shown)) << shown;
  // Wider code units (and a byte-order mark), another code for ASCII, ASCII bytes for letters,
  // escape sequences or shifts for letters, and a name iconv does not know.
  for (const char* not_shown : {"UTF-16", "UTF-16LE", "UTF-32", "UCS-2", "UCS-4", "EBCDIC-US",
                                "UTF-7", "ISO-2022-JP", "ISO-2022-KR", "ISO-2022-CN", "NO-SUCH-SET"})
    EXPECT_FALSE(shown_on_terminals(not_shown)) << not_shown;
}

struct typed_case {
  const char* name;
  const char* codeset;
  std::vector<std::string> pieces;  // as the reads gave them
  std::string cp866;
};

void PrintTo(const typed_case& c, std::ostream* os) { *os << c.name; }

class TypedText : public testing::TestWithParam<typed_case> {};

TEST_P(TypedText, IsOneCharacterOfCodePage866ForEachCharacterTyped) {
  typed_text typed(GetParam().codeset);
  std::string cp866;
  for (const std::string& piece : GetParam().pieces) cp866.append(typed.to_cp866(piece));
  EXPECT_EQ(cp866, GetParam().cp866);
}

// Code page 866: а б в are A0 A1 A2, Ж is 86, ё is F1.
INSTANTIATE_TEST_SUITE_P(
    Pieces, TypedText,
    testing::Values(
        typed_case{"Ascii", "UTF-8", {"y=2.7\t1\n"}, "y=2.7\t1\n"},
        typed_case{"Utf8Letters", "UTF-8", {"2.7 \xd0\xb0\xd0\xb1\xd0\xb2\xd0\x96\xd1\x91"}, "2.7 \xa0\xa1\xa2\x86\xf1"},
        typed_case{"LetterCutBetweenReads", "UTF-8", {"a\xd0", "\xb0" "b\xe2\x82", "\xac"}, "a\xa0" "b?"},
        typed_case{"NotInCodePage866", "UTF-8", {"\xe2\x82\xac\xf0\x9f\x98\x80" "1"}, "??1"},
        typed_case{"NotUtf8", "UTF-8", {"\xff" "a\x80"}, "?a?"},
        typed_case{"Koi8", "KOI8-R", {"\xc1\xc2\xd7"}, "\xa0\xa1\xa2"},
        typed_case{"AsTheyAre", "", {"\xd0\xb0\xff\n"}, "\xd0\xb0\xff\n"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(TypedTextOfCodePage866, IsTheByteOfEachLetterOfTheUpperHalf) {
  // Each letter of the upper half typed in UTF-8 (iconv's table) comes back as its byte: the
  // whole table, its last bytes (the black square, the no-break space) too.
  const iconv_t to_utf8 = iconv_open("UTF-8", "CP866");
  ASSERT_NE(to_utf8, no_converter);
  for (int b = 0x80; b < 0x100; ++b) {
    char byte = static_cast<char>(b), utf8[8];
    char* in = &byte;
    char* out = utf8;
    std::size_t in_left = 1, out_left = sizeof utf8;
    ASSERT_NE(iconv(to_utf8, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1)) << b;
    typed_text typed("UTF-8");
    EXPECT_EQ(typed.to_cp866(std::string_view(utf8, sizeof utf8 - out_left)), std::string(1, byte)) << std::hex << b;
  }
  iconv_close(to_utf8);
}

}  // namespace
}  // namespace console
