// Both programs' command lines, as a user at a Linux shell gives them: --help and --version
// win, "--" ends the options, a wrong argument gets one line and where to look, and what is
// echoed of an argument is shown as the input's words are.
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/harness/process.h"

namespace {

using harness::run;

// The dummy driver lets plomet run without a display. The UTF-8 locale matters to the echo test,
// which expects the two bytes \xd0\xb6 to come back as they are.
const std::vector<std::string> env = {"LC_ALL=C.UTF-8", "SDL_VIDEODRIVER=dummy"};

// One program under test. The name does double duty: it is the test's suffix and the prefix
// expected in messages, so it must match what the program calls itself.
struct program {
  const char* name;
  const char* path;
  const char* input;  // a whole run: the point and the keys
  std::vector<const char*> formulas;  // what --help must not break over two lines
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter instead
// of its raw bytes.
void PrintTo(const program& p, std::ostream* os) { *os << p.name; }

const program programs[] = {
    {"quindle", QUINDLE, "1.3 2.7\nk",
     {"x^4 + y^4", "K x K", "[0, 5 - 5/K]^2", "[0, 3.75]^2", "[0, 4.5]^2", "K = 4", "K = 10",
      "|exact - interpolated| / exact * 100"}},
    {"plomet", PLOMET, "1.3 2.7\n1234567",
     {"x^1.75 + y^1.75", "10 x 10", "[0, 4.5]^2", "640x480", "SDL_VIDEODRIVER=dummy",
      "|exact - interpolated| / exact * 100"}},
};

// Every TEST_P below runs once for each entry of programs. The helpers start a new process at each
// call and give it empty input, so the options have to be answered without any numbers to read.
class CommandLine : public testing::TestWithParam<program> {
 protected:
  std::string help() const { return run(GetParam().path, "", env, {"--help"}).out; }
  std::string version() const { return run(GetParam().path, "", env, {"--version"}).out; }
  std::string try_help() const { return std::string("Try '") + GetParam().name + " --help' for more information.\n"; }
};

TEST_P(CommandLine, HelpAndVersionWinOverTheOtherArguments) {
  const std::string h = help(), v = version();
  // rfind with position 0 can match only at the start, so this is a prefix test. It is an ASSERT
  // because every case below compares with these two texts.
  ASSERT_EQ(h.rfind(std::string("Usage: ") + GetParam().name, 0), 0u) << h;
  ASSERT_EQ(v.rfind(std::string(GetParam().name) + " ", 0), 0u) << v;
  const struct {
    std::vector<std::string> args;
    // A reference to h or v above, which therefore have to outlive the table.
    const std::string& out;
  } cases[] = {
      {{"-h", "-h"}, h},           {{"-hh"}, h},
      {{"--help", "--png", "x"}, h}, {{"--help", "junk"}, h},
      {{"-x", "--help"}, h},       {{"--help", "--version"}, h},
      {{"--version", "--help"}, v}, {{"--version", "-h"}, v},
      {{"--vers"}, v},             {{"--he"}, h},
  };
  // Between --help and --version the first one given wins, even over an unknown option before it,
  // and unambiguous shortenings such as --he count too.
  for (const auto& c : cases) {
    auto o = run(GetParam().path, "", env, c.args);
    EXPECT_EQ(o.status, 0) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(o.out, c.out) << c.args[0] << " " << c.args.size();
    EXPECT_EQ(o.err, "");
  }
}

TEST_P(CommandLine, AWrongArgumentGetsOneLineAndWhereToLook) {
  const bool takes_none = std::string(GetParam().name) == "quindle";
  const std::string none = takes_none ? " (the program takes none)" : "";
  const struct {
    std::vector<std::string> args;
    std::string error;  // the first line, after "NAME: "
  } cases[] = {
      {{"-x"}, "unexpected argument '-x'" + none},
      {{"--frobnicate"}, "unexpected argument '--frobnicate'" + none},
      {{"point"}, "unexpected argument 'point'" + none},
      {{"--", "-h"}, "unexpected argument '-h'" + none},  // after "--" nothing is an option
      {{"--version=2"}, "unexpected argument '--version=2'" + none},
  };
  for (const auto& c : cases) {
    // The input is a complete run, so status 2 and the empty output must come from the argument
    // and not from missing numbers.
    auto o = run(GetParam().path, GetParam().input, env, c.args);
    EXPECT_EQ(o.status, 2) << c.args.back();
    EXPECT_EQ(o.err, std::string(GetParam().name) + ": " + c.error + "\n" + try_help());
    EXPECT_EQ(o.out, "");
  }
}

TEST_P(CommandLine, OptionsEndAtTwoDashes) {
  auto o = run(GetParam().path, GetParam().input, env, {"--"});
  EXPECT_EQ(o.status, 0) << o.err;
  // This text in the output shows that the run went through to its report.
  EXPECT_NE(o.out.find("kol_razb=10"), std::string::npos);
}

TEST_P(CommandLine, EchoesAnArgumentAsAWordOfTheInputIsShown) {
  // Controls and bytes that are not UTF-8 escaped, a long argument cut after 40 bytes.
  const std::string none = std::string(GetParam().name) == "quindle" ? " (the program takes none)" : "";
  // In the second case \xe2\x80\xae is valid UTF-8, but it encodes U+202E, which reverses the text
  // direction, so it is escaped like a control. In the third, the 2-byte letter and 38 of the 5000
  // a's make up the 40 bytes that are kept.
  const struct {
    std::string arg;
    std::string shown;
  } cases[] = {
      {"\x1b[31mred\x9b", "\\x1b[31mred\\x9b"},
      {"a\nb\xe2\x80\xae", "a\\x0ab\\xe2\\x80\\xae"},
      {"\xd0\xb6" + std::string(5000, 'a'), "\xd0\xb6" + std::string(38, 'a') + "..."},
  };
  for (const auto& c : cases) {
    auto o = run(GetParam().path, "", env, {c.arg});
    EXPECT_EQ(o.err, std::string(GetParam().name) + ": unexpected argument '" + c.shown + "'" + none + "\n" + try_help());
  }
}

TEST_P(CommandLine, HelpFitsSeventyNineColumnsAndKeepsEachFormulaWhole) {
  std::istringstream lines(help());
  int n = 0;
  for (std::string line; std::getline(lines, line); ++n)
    EXPECT_LE(line.size(), 79u) << "line " << n + 1 << ": " << line;
  // Without this an empty help text would pass the loop above, which would check no line.
  EXPECT_GT(n, 10);
  // The formulas contain plain spaces, so one broken by a newline is not found.
  for (const char* formula : GetParam().formulas) EXPECT_NE(help().find(formula), std::string::npos) << formula;
}

// The suffixes must be unique and made of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, testing::ValuesIn(programs),
                         [](const auto& c) { return std::string(c.param.name); });

// plomet's one option with a value.
std::string scratch(const std::string& name) {
  // The process number keeps test processes running at the same time apart. Within one process the
  // same name gives the same path again.
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string();
}

TEST(PlometCommandLine, TheLastOfARepeatedOptionCounts) {
  const std::string first = scratch("first.png"), last = scratch("last.png");
  for (const auto& args : {std::vector<std::string>{"--png", first, "--png", last},
                           {"--png=" + first, "--pn", last}}) {
    auto o = run(PLOMET, "1.3 2.7\n1234567", env, args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::filesystem::exists(last));
    EXPECT_FALSE(std::filesystem::exists(first));
    // Both rounds use the same paths, so a picture left here would let the next round's check for
    // last pass without a new one being written.
    std::filesystem::remove(last);
    std::filesystem::remove(first);
  }
}

TEST(PlometCommandLine, AnOptionWithoutItsValueGetsOneLine) {
  // An empty value after "=" counts as none. After "--" even --png is a plain argument, and only
  // the first such argument is reported.
  for (const auto& args : {std::vector<std::string>{"--png"}, {"--png="}, {"--", "--png", "x"}}) {
    auto o = run(PLOMET, "1 1\n", env, args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, args[0] == "--" ? "plomet: unexpected argument '--png'\nTry 'plomet --help' for more information.\n"
                                     : "plomet: option '--png' needs a FILE\nTry 'plomet --help' for more information.\n");
  }
}

TEST(PlometCommandLine, AFileNameInAMessageIsShownAsAWordOfTheInput) {
  // The complete input takes the run as far as writing the picture, which fails because the
  // directory does not exist. That gives status 3, not the 2 of a wrong argument, and the escaped
  // newline keeps the message on one line.
  auto o = run(PLOMET, "1.3 2.7\n1234567", env, {"--png", "/nonexistent-directory/a\nb\x1b[2J.png"});
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "plomet: cannot write the picture to /nonexistent-directory/a\\x0ab\\x1b[2J.png: "
                   "No such file or directory\n");
}

}  // namespace
