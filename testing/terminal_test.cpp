// Both programs in a real pseudo-terminal, as a person at a terminal uses them: what echoes,
// what a key press is, and how every way out leaves the terminal. plomet runs on SDL's dummy
// driver here, so its keys come from the terminal.
#include <csignal>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "testing/pty_session.h"

namespace {

using harness::pty_session;

struct program {
  const char* name;
  const char* path;
  int keys;  // key presses after the report
  const char* last_line;  // the start of the report's last block
  const char* exact;      // the exact value at (1.3, 2.7), as the report writes it
};

void PrintTo(const program& p, std::ostream* os) { *os << p.name; }

const program programs[] = {
    {"quindle", QUINDLE, 1, "kol_razb=10", "Ytochn=56.000202"},
    {"plomet", PLOMET, 7, "kol_razb=10", "Ytochn=7.269753"},
};

const std::vector<std::string> env = {"LC_ALL=C.UTF-8", "SDL_VIDEODRIVER=dummy"};

class Terminal : public testing::TestWithParam<program> {
 protected:
  // Types the point and waits until the program waits for its first key.
  static void enter_point(pty_session& s) {
    ASSERT_TRUE(s.wait_for("x=")) << s.screen();
    s.type("1.3\r");
    ASSERT_TRUE(s.wait_for("y=")) << s.screen();
    s.type("2.7\r");
    ASSERT_TRUE(s.wait_for(GetParam().last_line)) << s.screen();
    ASSERT_TRUE(s.wait_key_mode()) << s.screen();
  }
};

TEST_P(Terminal, EchoesTheCoordinatesButNotTheKeys) {
  pty_session s(GetParam().path, {}, env);
  enter_point(s);
  EXPECT_NE(s.screen().find("x=1.3"), std::string::npos) << s.screen();
  EXPECT_NE(s.screen().find("y=2.7"), std::string::npos) << s.screen();
  const std::string report_end = s.screen();
  // One key per wait, as a person presses them: between waits the terminal is in line mode
  // again and would echo what arrives.
  for (int k = 1; k < GetParam().keys; ++k) {
    s.type("q");
    ASSERT_TRUE(s.still_running_after(30)) << "ended after " << k << " keys";
    ASSERT_TRUE(s.wait_key_mode()) << s.screen();
  }
  s.type("q");
  EXPECT_EQ(s.wait_end(), 0);
  EXPECT_EQ(s.screen().substr(report_end.size()).find('q'), std::string::npos) << s.screen();
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

TEST_P(Terminal, AnArrowKeyIsOneKeyPress) {
  pty_session s(GetParam().path, {}, env);
  enter_point(s);
  for (int k = 1; k < GetParam().keys; ++k) {
    s.type("\x1b[A");
    ASSERT_TRUE(s.still_running_after(60)) << "ended after " << k << " arrows";
  }
  s.type("\x1b[A");
  EXPECT_EQ(s.wait_end(), 0);
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

TEST_P(Terminal, LinesTypedAheadOfTheDialogueAreRead) {
  pty_session s(GetParam().path, {}, env);
  s.type("1.3\r2.7\r");  // before the prompt is there
  ASSERT_TRUE(s.wait_for(GetParam().last_line)) << s.screen();
  EXPECT_NE(s.screen().find(GetParam().exact), std::string::npos) << s.screen();
  ASSERT_TRUE(s.wait_key_mode()) << s.screen();
  s.type(std::string(GetParam().keys, 'k'));
  EXPECT_EQ(s.wait_end(), 0);
}

TEST_P(Terminal, WhatIsPastedAfterTheLastKeyStaysForTheShell) {
  // The program, then a shell's read of the line that is left in the terminal.
  pty_session s("/bin/sh", {"-c", std::string(GetParam().path) + "; read rest; echo \"rest=[$rest]\""},
                env);
  enter_point(s);
  s.type(std::string(GetParam().keys, 'k') + "abcdef\r");  // at once, as a paste arrives
  EXPECT_TRUE(s.wait_for("rest=[abcdef]")) << s.screen();
  EXPECT_EQ(s.wait_end(), 0);
}

TEST_P(Terminal, AHangUpAtAKeyWaitEndsTheProgramEvenWhenTheSignalIsIgnored) {
  // Started with SIGHUP ignored (nohup does it), so it lives on: from then on the terminal
  // refuses key mode and reads give the end of input, and every wait ends at once.
  pty_session s("/bin/sh", {"-c", std::string("trap '' HUP; exec ") + GetParam().path}, env);
  enter_point(s);
  s.hang_up();
  EXPECT_EQ(s.wait_end(2000), 0);
}

enum class moment { x_prompt, y_prompt, key_wait };

struct ending {
  const char* name;
  moment when;
  bool typed;  // Ctrl-C at the keyboard, or the signal sent from outside
  int sig;
};

void PrintTo(const ending& e, std::ostream* os) { *os << e.name; }

const ending endings[] = {
    {"CtrlCAtX", moment::x_prompt, true, SIGINT},   {"CtrlCAtY", moment::y_prompt, true, SIGINT},
    {"CtrlCAtKey", moment::key_wait, true, SIGINT}, {"TermAtX", moment::x_prompt, false, SIGTERM},
    {"TermAtKey", moment::key_wait, false, SIGTERM}, {"HangupAtY", moment::y_prompt, false, SIGHUP},
    {"HangupAtKey", moment::key_wait, false, SIGHUP},
};

class TerminalEnding : public testing::TestWithParam<std::tuple<program, ending>> {};

TEST_P(TerminalEnding, EndsByTheSignalWithTheTerminalAsBefore) {
  const auto& [p, e] = GetParam();
  pty_session s(p.path, {}, env);
  ASSERT_TRUE(s.wait_for("x=")) << s.screen();
  if (e.when != moment::x_prompt) {
    s.type("1.3\r");
    ASSERT_TRUE(s.wait_for("y=")) << s.screen();
  }
  if (e.when == moment::key_wait) {
    s.type("2.7\r");
    ASSERT_TRUE(s.wait_for(p.last_line)) << s.screen();
    ASSERT_TRUE(s.wait_key_mode()) << s.screen();
  }
  if (e.typed)
    s.type("\x03");
  else
    s.signal(e.sig);
  EXPECT_EQ(s.wait_end(), 128 + e.sig);
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

INSTANTIATE_TEST_SUITE_P(Programs, Terminal, testing::ValuesIn(programs),
                         [](const auto& c) { return std::string(c.param.name); });
INSTANTIATE_TEST_SUITE_P(Programs, TerminalEnding,
                         testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(endings)),
                         [](const auto& c) {
                           return std::string(std::get<0>(c.param).name) + std::get<1>(c.param).name;
                         });

}  // namespace
