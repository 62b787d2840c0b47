// The command line as getopt_long reads it, without a process: what each list of arguments
// asks for, and which values the options get.
#include "command_line.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace console {
namespace {

// One row of the table below. The last two fields have defaults, so a row that expects no run can
// leave them out; they are compared only when `what` is `run`.
struct line_case {
  const char* name;
  std::vector<std::string> args;  // after the program's name
  command::action what;
  // For an option without its value this is the option's full name as declared, so "--png="
  // expects "--png"; it stays empty for run, help and version.
  std::string argument;      // of an unexpected argument or an option without its value
  // Null means --png was not given. EXPECT_STREQ accepts null pointers: two nulls are equal, and
  // null differs from any string.
  const char* png = nullptr;  // the value --png got, when the line is run
  bool terminal = false;      // whether --terminal was given, when the line is run
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `line_case`; without it a failing row would be printed as raw bytes.
void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

class ParseCommandLine : public testing::TestWithParam<line_case> {};

TEST_P(ParseCommandLine, SaysWhatTheArgumentsAskFor) {
  std::vector<std::string> args = GetParam().args;
  // getopt_long starts reading at argv[1], so without a name in front the first argument would be
  // skipped.
  args.insert(args.begin(), "plomet");
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, hence the reference in the loop and the
  // insertion before it: growing `args` afterwards could leave them dangling. `png` may end up
  // pointing there too.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* png = nullptr;
  bool terminal = false;
  const value_option options[] = {{"--png", "FILE", &png}};
  const switch_option switches[] = {{"--terminal", 't', &terminal}};
  const command c = parse_command_line(static_cast<int>(args.size()), argv.data(), options, switches);
  EXPECT_EQ(c.what, GetParam().what);
  EXPECT_EQ(c.argument, GetParam().argument);
  // Values are stored as the scan goes, before a later argument turns out wrong: "-tq" sets
  // `terminal` and then fails at q, though its row leaves `terminal` false. So they are checked
  // for a run only.
  if (GetParam().what == command::run) {
    EXPECT_STREQ(png, GetParam().png);
    EXPECT_EQ(terminal, GetParam().terminal);
  }
}

// Each row's name becomes the end of its test's name, so it must be unique and made of letters and
// digits. "-Xh" and "-Xq" show the precedence: X is recorded as wrong in both, but scanning goes
// on, and h then wins as help while q leaves the first error, "-X", standing.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLine,
    testing::Values(
        line_case{"Nothing", {}, command::run, ""},
        line_case{"Value", {"--png", "a.png"}, command::run, "", "a.png"},
        line_case{"AttachedValue", {"--png=a.png"}, command::run, "", "a.png"},
        line_case{"ValueThatLooksLikeAnOption", {"--png", "--help"}, command::run, "", "--help"},
        line_case{"Abbreviated", {"--pn", "a.png"}, command::run, "", "a.png"},
        line_case{"RepeatedLastCounts", {"--png", "a.png", "--png=b.png"}, command::run, "", "b.png"},
        line_case{"TwoDashesEndTheOptions", {"--png", "a.png", "--"}, command::run, "", "a.png"},
        line_case{"Help", {"-h"}, command::help, ""},
        line_case{"HelpTwice", {"-h", "--help"}, command::help, ""},
        line_case{"HelpAfterAWrongArgument", {"junk", "--frob", "--help"}, command::help, ""},
        line_case{"HelpBeforeAnOptionWithoutValue", {"--help", "--png"}, command::help, ""},
        line_case{"FirstOfHelpAndVersion", {"--version", "--help"}, command::version, ""},
        line_case{"HelpAfterTwoDashesIsAnArgument", {"--", "--help"}, command::unexpected, "--help"},
        line_case{"NotAnOption", {"a.png"}, command::unexpected, "a.png"},
        line_case{"UnknownOption", {"--pngs"}, command::unexpected, "--pngs"},
        line_case{"UnknownLetter", {"-x"}, command::unexpected, "-x"},
        line_case{"UnknownLetterInAGroup", {"-Xh"}, command::help, ""},
        line_case{"UnknownLetterOfAGroup", {"-Xq"}, command::unexpected, "-X"},
        line_case{"HelpWithAValue", {"--help=1"}, command::unexpected, "--help=1"},
        line_case{"FirstWrongArgument", {"-y", "junk"}, command::unexpected, "-y"},
        line_case{"MissingValue", {"--png"}, command::missing_value, "--png"},
        line_case{"EmptyValue", {"--png="}, command::missing_value, "--png"},
        line_case{"Switch", {"--terminal"}, command::run, "", nullptr, true},
        line_case{"SwitchAbbreviated", {"--term", "--png", "a.png"}, command::run, "", "a.png", true},
        line_case{"SwitchLetter", {"-t"}, command::run, "", nullptr, true},
        line_case{"SwitchLetterRepeated", {"-tt"}, command::run, "", nullptr, true},
        line_case{"SwitchLetterWithHelp", {"-th"}, command::help, ""},
        line_case{"SwitchWithAValue", {"--terminal=yes"}, command::unexpected, "--terminal=yes"},
        line_case{"SwitchLetterWithAWrongOne", {"-tq"}, command::unexpected, "-q"},
        line_case{"SwitchAfterTwoDashesIsAnArgument", {"--", "-t"}, command::unexpected, "-t"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace console
