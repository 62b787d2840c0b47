// getch in a real pseudo-terminal, driven the way a person types.
#include "keyboard.h"

#include <csignal>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "testing/harness/process.h"
#include "testing/harness/pty_session.h"

namespace {

using harness::pty_session;

// The probe is waiting once "ready" is on the screen and the terminal is in key mode.
void wait_ready(pty_session& s) {
  ASSERT_TRUE(s.wait_for("ready")) << s.output();
  ASSERT_TRUE(s.wait_key_mode()) << s.output();
}

TEST(Getch, TakesOneKeyWithoutEcho) {
  pty_session s(KEY_PROBE, {"1"});
  wait_ready(s);
  s.type("x");
  ASSERT_TRUE(s.wait_for("key 1")) << s.output();
  EXPECT_EQ(s.wait_end(), 0);
  EXPECT_EQ(s.output().find('x'), std::string::npos) << s.output();
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

// What one key press sends, and how many key presses the wait takes it for. The locale is
// pinned: a UTF-8 terminal's letter is one key, and in a terminal of a single-byte character
// set each byte is a letter of its own.
struct key_case {
  const char* name;
  const char* locale;
  std::string bytes;
  int keys;
};

void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

class GetchKeys : public testing::TestWithParam<key_case> {};

TEST_P(GetchKeys, AKeyThatSendsSeveralBytesCountsOnce) {
  const key_case& c = GetParam();
  pty_session s(KEY_PROBE, {std::to_string(c.keys + 1)}, {std::string("LC_ALL=") + c.locale});
  wait_ready(s);
  s.type(c.bytes);
  ASSERT_TRUE(s.wait_for("key " + std::to_string(c.keys))) << s.output();
  EXPECT_TRUE(s.still_running_after(200)) << "taken for more than " << c.keys << " key presses";
  s.type("b");
  EXPECT_TRUE(s.wait_for("key " + std::to_string(c.keys + 1))) << s.output();
  EXPECT_EQ(s.wait_end(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GetchKeys,
    testing::Values(key_case{"Arrow", "C.UTF-8", "\x1b[A", 1},
                    key_case{"F1", "C.UTF-8", "\x1bOP", 1},
                    key_case{"F5", "C.UTF-8", "\x1b[15~", 1},
                    key_case{"ConsoleF1", "C.UTF-8", "\x1b[[A", 1},
                    key_case{"AltX", "C.UTF-8", "\x1bx", 1},
                    // U+00E9, U+20AC and U+1F600: two, three and four bytes.
                    key_case{"TwoByteLetter", "C.UTF-8", "\xc3\xa9", 1},
                    key_case{"ThreeByteLetter", "C.UTF-8", "\xe2\x82\xac", 1},
                    key_case{"FourByteLetter", "C.UTF-8", "\xf0\x9f\x98\x80", 1},
                    // A lead byte cut short by a byte that does not continue it: that byte
                    // is the next key.
                    key_case{"LeadByteThenAnotherKey", "C.UTF-8", "\xc3" "a", 2},
                    key_case{"ThreeByteLeadCutAfterOne", "C.UTF-8", "\xe2\x82" "a", 2},
                    // The same bytes in a terminal of KOI8-R, whose letters are one byte each
                    // (the locale need not be installed: its name gives the character set).
                    key_case{"TwoLettersInKoi8", "ru_RU.KOI8-R", "\xc3\xa9", 2},
                    // UTF-8 by its other spelling, in a locale that is not installed.
                    key_case{"LetterInAnUninstalledUtf8Locale", "xx_XX.utf8", "\xc3\xa9", 1},
                    // Escape alone: no more bytes come, and it is a key of its own.
                    key_case{"LoneEscape", "C.UTF-8", "\x1b", 1}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(Getch, KeepsKeysTypedAhead) {
  pty_session s(KEY_PROBE, {"3"});
  wait_ready(s);
  s.type("\x1b[Bab");
  EXPECT_TRUE(s.wait_for("key 3")) << s.output();
  EXPECT_EQ(s.wait_end(), 0);
}

TEST(Getch, AReadThatFailsEndsTheProgramWithAMessage) {
  auto o = harness::run_with_input_from(KEY_PROBE, "/");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "ready\n");
  EXPECT_EQ(o.err, "key_probe: cannot read the input: Is a directory\n");
}

struct ending_case {
  const char* name;
  bool typed;  // Ctrl-C at the keyboard, or a signal from outside
  int sig;
};

void PrintTo(const ending_case& c, std::ostream* os) { *os << c.name; }

class GetchEnding : public testing::TestWithParam<ending_case> {};

TEST_P(GetchEnding, RestoresTheTerminalAndEndsByTheSignal) {
  pty_session s(KEY_PROBE, {"1"});
  wait_ready(s);
  termios waiting = s.mode();
  EXPECT_FALSE(waiting.c_lflag & (ICANON | ECHO)) << "not in key mode while waiting";
  EXPECT_TRUE(waiting.c_lflag & ISIG) << "Ctrl-C must still interrupt";
  if (GetParam().typed)
    s.type("\x03");
  else
    s.signal(GetParam().sig);
  EXPECT_EQ(s.wait_end(), 128 + GetParam().sig);
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

INSTANTIATE_TEST_SUITE_P(Signals, GetchEnding,
                         testing::Values(ending_case{"CtrlC", true, SIGINT},
                                         ending_case{"Term", false, SIGTERM},
                                         ending_case{"Hangup", false, SIGHUP},
                                         ending_case{"Quit", false, SIGQUIT}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
