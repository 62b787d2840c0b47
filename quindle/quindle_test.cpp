// quindle as a user runs it: the whole output for a point, byte for byte, and bad input.
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "quindle/function.h"
#include "testing/harness/process.h"
#include "testing/harness/texts.h"

namespace {

using harness::run;

using harness::prompt_cp866;
using harness::prompt_utf8;
using harness::repeated;

// The rest of the output, worked out with an independent exact model of the arithmetic
// (testing/model/model.py) rather than taken from the program.
struct point_case {
  const char* name;
  const char* input;
  const char* report;
};

const char* const report_at_1_3_2_7 =
    "x=\ny=\n\nYtochn=56.000202\nResultation :)\n\n"
    "kol_razb=4   y~56.63126\np=1.126885%\n\n"
    "kol_razb=5   y~56.000202\np=-0%\n\n"
    "kol_razb=6   y~56.000217\np=2.724774e-05%\n\n"
    "kol_razb=7   y~56.000202\np=-0%\n\n"
    "kol_razb=8   y~56.000206\np=6.811935e-06%\n\n"
    "kol_razb=9   y~56.000195\np=1.362387e-05%\n\n"
    "kol_razb=10   y~56.000202\np=-0%\n\n";

const point_case points[] = {
    {"OnALineEach", "1.3\n2.7\n", report_at_1_3_2_7},
    {"OnOneLine", "-2 0.5\n",
     "x=\ny=\n\nYtochn=16.0625\nResultation :)\n\n"
     "kol_razb=4   y~-149.687531\np=1031.90686%\n\n"
     "kol_razb=5   y~16.0625\np=-0%\n\n"
     "kol_razb=6   y~16.062218\np=0.001757%\n\n"
     "kol_razb=7   y~16.060862\np=0.0102%\n\n"
     "kol_razb=8   y~16.0625\np=-0%\n\n"
     "kol_razb=9   y~16.041225\np=0.132449%\n\n"
     "kol_razb=10   y~16.0625\np=-0%\n\n"},
    {"AfterBlankLines", "  7\n\n 1e-3\n",
     "x=\ny=\n\nYtochn=2401\nResultation :)\n\n"
     "kol_razb=4   y~1812.355469\np=24.51664%\n\n"
     "kol_razb=5   y~2401\np=-0%\n\n"
     "kol_razb=6   y~2401.000488\np=2.033658e-05%\n\n"
     "kol_razb=7   y~2400.978027\np=0.000915%\n\n"
     "kol_razb=8   y~2401\np=-0%\n\n"
     "kol_razb=9   y~2400.925781\np=0.003091%\n\n"
     "kol_razb=10   y~2401\np=-0%\n\n"},
    // Line ends of CR LF through a pipe, as a file from another system has them (a terminal
    // turns Enter's CR into LF before the program reads it).
    {"CrLfLineEnds", "1.3\r\n2.7\r\n", report_at_1_3_2_7},
};

// The prompt in each character set: code page 866 as it is in the C locale through a pipe,
// UTF-8 in a UTF-8 locale.
struct locale_case {
  const char* name;
  const char* locale;
  const std::string& prompt;
};

const locale_case locales[] = {
    {"CodePage866InTheCLocale", "LC_ALL=C", prompt_cp866},
    {"Utf8InAUtf8Locale", "LC_ALL=C.UTF-8", prompt_utf8},
};

void PrintTo(const point_case& c, std::ostream* os) { *os << c.name; }
void PrintTo(const locale_case& c, std::ostream* os) { *os << c.name; }

class QuindleReport : public testing::TestWithParam<std::tuple<locale_case, point_case>> {};

TEST_P(QuindleReport, IsWrittenWholeInTheLocalesCharacterSet) {
  const auto& [l, c] = GetParam();
  auto o = run(QUINDLE, c.input, {l.locale});
  EXPECT_EQ(o.out, l.prompt + c.report);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Points, QuindleReport, testing::Combine(testing::ValuesIn(locales), testing::ValuesIn(points)),
                         [](const auto& c) {
                           return std::string(std::get<0>(c.param).name) + std::get<1>(c.param).name;
                         });

// A locale whose decimal separator is a comma, built for the test (no such locale need be
// installed): the program reads the point as the separator in it all the same.
class QuindleInACommaLocale : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/comma-locale-XXXXXX";
    if (!mkdtemp(dir)) return;
    locales = dir;
    const std::string build = "localedef -i de_DE -f UTF-8 " + locales + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) return;
    // Whether it really is one.
    auto radix = run("/usr/bin/locale", "", {"LOCPATH=" + locales, "LC_ALL=de_DE.UTF-8"}, {"decimal_point"});
    built = radix.out == ",\n";
  }
  static void TearDownTestSuite() {
    if (!locales.empty()) std::filesystem::remove_all(locales);
  }
  void SetUp() override {
    if (!built) GTEST_SKIP() << "no comma locale could be built with localedef (Debian's locales)";
  }
  static inline std::string locales;
  static inline bool built = false;
};

TEST_F(QuindleInACommaLocale, ReadsNumbersWithAPoint) {
  auto o = run(QUINDLE, "1.3 2.7\n", {"LOCPATH=" + locales, "LC_ALL=de_DE.UTF-8"});
  EXPECT_EQ(o.out, prompt_utf8 + points[0].report);
  EXPECT_EQ(o.status, 0);
}

TEST(Quindle, TheOriginGivesNotANumberForTheError) {
  auto o = run(QUINDLE, "0 0\n", {"LC_ALL=C"});
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find("Ytochn=0\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("kol_razb=10   y~0\np=nan%\n\n"), std::string::npos) << o.out;
}

TEST(Quindle, ANumberBelowTheSmallestFloatIsReadAsZero) {
  // 1e-50 is nearer to 0 than to the smallest float (about 1.4e-45): the point is (0, 2),
  // where the exact value is 16, and the run is the one for that point.
  const auto zero = run(QUINDLE, "0 2\n", {"LC_ALL=C"});
  ASSERT_NE(zero.out.find("Ytochn=16\n"), std::string::npos) << zero.out;
  const std::string tiny = "0." + std::string(45, '0') + "1";  // 1e-46
  for (const std::string& input : {std::string("1e-50 2\n"), std::string("-1e-50 2\n"), tiny + " 2\n"}) {
    auto o = run(QUINDLE, input, {"LC_ALL=C"});
    EXPECT_EQ(o.status, 0) << input;
    EXPECT_EQ(o.err, "") << input;
    EXPECT_EQ(o.out, zero.out) << input;
  }
}

struct bad_case {
  const char* name;
  std::string input;
  std::string message;  // part of what standard error must say
  const char* locale = "LC_ALL=C";
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

class QuindleBadInput : public testing::TestWithParam<bad_case> {};

TEST_P(QuindleBadInput, SaysWhatIsWrongAndComputesNothing) {
  auto o = run(QUINDLE, GetParam().input, {GetParam().locale});
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find(GetParam().message), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
  EXPECT_EQ(o.out.find("Ytochn"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("y~"), std::string::npos) << o.out;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, QuindleBadInput,
    testing::Values(bad_case{"Word", "abc\n1\n", "x: \"abc\" is not a number"},
                    bad_case{"NoInput", "", "x: no number was given"},
                    bad_case{"Comma", "1,5 2\n", "x: \"1,5\" is not a number: write the decimal separator as a point, as in 1.5"},
                    bad_case{"BeyondFloat", "1e40 1\n", "x: 1e40 is beyond the range"},
                    bad_case{"MissingY", "1.5\n", "y: no number was given"},
                    bad_case{"TrailingLetter", "1.5 2x\n", "y: \"2x\" is not a number"},
                    bad_case{"Hexadecimal", "0x10 1\n", "x: \"0x10\" is not a number"},
                    bad_case{"Infinity", "inf 1\n", "x: \"inf\" is not a number"},
                    // The word as the locale can print it: a C1 control (CSI, which would
                    // clear the screen), bytes that are not UTF-8 and controls as \xNN; a
                    // letter as it is, and a long word cut between two letters.
                    bad_case{"ControlSequence", "\xc2\x9b" "2J 1\n",
                             "x: \"\\xc2\\x9b2J\" is not a number", "LC_ALL=C.UTF-8"},
                    bad_case{"NotUtf8", "\xff\xfe\x01 1\n", "x: \"\\xff\\xfe\\x01\" is not a number",
                             "LC_ALL=C.UTF-8"},
                    bad_case{"Letters", "\xd0\xb6\xd1\x83\xd0\xba 1\n",
                             "x: \"\xd0\xb6\xd1\x83\xd0\xba\" is not a number", "LC_ALL=C.UTF-8"},
                    bad_case{"LettersInTheCLocale", "\xd0\xb6 1\n",
                             "x: \"\\xd0\\xb6\" is not a number"},
                    bad_case{"CutBetweenLetters", "a" + repeated("\xd0\xb6", 25) + " 1\n",
                             "x: \"a" + repeated("\xd0\xb6", 20) + "...\" is not a number",
                             "LC_ALL=C.UTF-8"},
                    // Characters that show as nothing, as a space, or that reorder the text
                    // after them are escaped as the controls are: a no-break space, U+200B,
                    // U+202E (right-to-left override), U+2066 (left-to-right isolate), and a
                    // byte-order mark anywhere but at the very start.
                    bad_case{"NoBreakSpace", "1.3\xc2\xa0" "2.7\n", "x: \"1.3\\xc2\\xa0" "2.7\" is not a number",
                             "LC_ALL=C.UTF-8"},
                    bad_case{"ZeroWidthSpace", "\xe2\x80\x8b" "1 2\n", "x: \"\\xe2\\x80\\x8b" "1\" is not a number",
                             "LC_ALL=C.UTF-8"},
                    bad_case{"RightToLeftOverride", "1 \xe2\x80\xae" "2\n",
                             "y: \"\\xe2\\x80\\xae" "2\" is not a number", "LC_ALL=C.UTF-8"},
                    bad_case{"LeftToRightIsolate", "\xe2\x81\xa6" "1 2\n",
                             "x: \"\\xe2\\x81\\xa6" "1\" is not a number", "LC_ALL=C.UTF-8"},
                    bad_case{"ByteOrderMarkLater", "1.5 \xef\xbb\xbf" "2.5\n",
                             "y: \"\\xef\\xbb\\xbf" "2.5\" is not a number", "LC_ALL=C.UTF-8"},
                    // No number is that long: refused as soon as the word passes 4 KiB.
                    bad_case{"LongerThanAnyNumber", std::string(5000, '7') + " 1\n",
                             "x: \"7777777777777777777777777777777777777777...\" is not a number "
                             "(it is longer than 4096 bytes)"}),
    [](const auto& c) { return std::string(c.param.name); });

// Input no person types but a device, a file or a pipe can give: it is read in bounded memory,
// and a read that fails says so.
TEST(QuindleInput, AnEndlessWordIsRefusedAtOnce) {
  const long usual_kb = run(QUINDLE, points[0].input, {"LC_ALL=C"}).peak_kb;
  auto o = harness::run_with_input_from(QUINDLE, "/dev/zero", {"LC_ALL=C"});
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("x: \"" + repeated("\\x00", 10) + "...\" is not a number (it is longer than "
                       "4096 bytes)\n"),
            std::string::npos)
      << o.err;
  EXPECT_LT(o.peak_kb, usual_kb + 4096);
}

TEST(QuindleInput, BlankLinesBeforeThePointAreNotKept) {
  const long usual_kb = run(QUINDLE, points[0].input, {"LC_ALL=C"}).peak_kb;
  auto o = harness::run_with_long_input(QUINDLE, 32 << 20, '\n', points[0].input, {"LC_ALL=C"});
  EXPECT_EQ(o.out, prompt_cp866 + points[0].report);
  EXPECT_EQ(o.status, 0);
  EXPECT_LT(o.peak_kb, usual_kb + 8192) << "32 MiB of blank lines";
}

TEST(QuindleInput, AFailingReadIsNotTakenForTheEndOfInput) {
  auto o = harness::run_with_input_from(QUINDLE, "/", {"LC_ALL=C"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "quindle: cannot read the input: Is a directory\n");
  EXPECT_EQ(o.out.find("Ytochn"), std::string::npos) << o.out;
}

TEST(QuindleInput, AByteOrderMarkAtTheVeryStartIsSkipped) {
  // As a file saved with one begins: before the first word, or before white space.
  for (const std::string bom_first : {"\xef\xbb\xbf" "1.3 2.7\n", "\xef\xbb\xbf\n 1.3\n2.7\n"}) {
    auto o = run(QUINDLE, bom_first, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, prompt_utf8 + points[0].report);
    EXPECT_EQ(o.status, 0);
  }
}

// A message starts on a line of its own in the file that standard output writes too, as
// `quindle <in >log 2>&1` makes it: a pipe, or a file.
TEST(QuindleMessages, StartOnALineOfTheirOwnWhereTheOutputGoesToo) {
  const std::string log = (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-quindle.log")).string();
  for (const char* redirect : {"exec \"$0\" 2>&1", "\"$0\" >\"$1\" 2>&1; s=$?; cat \"$1\"; exit $s"}) {
    auto o = run("/bin/sh", "1.5\n", {"LC_ALL=C"}, {"-c", redirect, QUINDLE, log});
    EXPECT_EQ(o.out, prompt_cp866 + "x=\ny=\nquindle: y: no number was given (end of input)\n") << redirect;
    EXPECT_EQ(o.status, 2);
  }
  std::filesystem::remove(log);
}

TEST(Quindle, AnswersHelpAndVersionAndRejectsOtherArguments) {
  auto help = run(QUINDLE, "", {}, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: quindle"), std::string::npos);
  EXPECT_EQ(run(QUINDLE, "", {}, {"-h"}).out, help.out);
  // It says what the output means, which squares are tabulated, and what comes after.
  for (const char* told : {"Ytochn=", "kol_razb=", "y~", "p=", "[0, 3.75]^2", "[0, 4.5]^2",
                           "extrapolated", "one key"})
    EXPECT_NE(help.out.find(told), std::string::npos) << told;
  auto version = run(QUINDLE, "", {}, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("quindle ", 0), 0u) << version.out;
  auto other = run(QUINDLE, "1 1\n", {}, {"-x"});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.err, "quindle: unexpected argument '-x' (the program takes none)\n"
                       "Try 'quindle --help' for more information.\n");
  EXPECT_EQ(other.out, "");
}

TEST(QuindleFunction, IsTheQuarticRoundedOnce) {
  EXPECT_EQ(f_(2.0f, 3.0f), 97.0f);
  EXPECT_EQ(f_(-1.5f, 0.0f), 5.0625f);
  // 1.3f^4 + 2.7f^4 rounded once from extended.
  EXPECT_EQ(f_(1.3f, 2.7f), 56.000202178955078125f);
}

}  // namespace
