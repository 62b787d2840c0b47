// getch in a real pseudo-terminal, driven the way a person types.
#include "keyboard.h"

#include <csignal>
#include <ostream>

#include <gtest/gtest.h>

#include "testing/process.h"
#include "testing/pty_session.h"

namespace {

using harness::pty_session;

// The probe is waiting once "ready" is on the screen and the terminal is in key mode.
void wait_ready(pty_session& s) {
  ASSERT_TRUE(s.wait_for("ready")) << s.screen();
  ASSERT_TRUE(s.wait_key_mode()) << s.screen();
}

TEST(Getch, TakesOneKeyWithoutEcho) {
  pty_session s(KEY_PROBE, {"1"});
  wait_ready(s);
  s.type("x");
  ASSERT_TRUE(s.wait_for("key 1")) << s.screen();
  EXPECT_EQ(s.wait_end(), 0);
  EXPECT_EQ(s.screen().find('x'), std::string::npos) << s.screen();
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

TEST(Getch, CountsAKeyThatSendsSeveralBytesOnce) {
  for (const char* key : {"\x1b[A", "\x1bOP", "\x1b[15~", "\x1b[[A"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(key)));
    pty_session s(KEY_PROBE, {"2"});
    wait_ready(s);
    s.type(key);
    ASSERT_TRUE(s.wait_for("key 1")) << s.screen();
    EXPECT_TRUE(s.still_running_after(200)) << "one key press was taken for two";
    s.type("b");
    EXPECT_TRUE(s.wait_for("key 2")) << s.screen();
    EXPECT_EQ(s.wait_end(), 0);
  }
}

TEST(Getch, KeepsKeysTypedAhead) {
  pty_session s(KEY_PROBE, {"3"});
  wait_ready(s);
  s.type("\x1b[Bab");
  EXPECT_TRUE(s.wait_for("key 3")) << s.screen();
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
