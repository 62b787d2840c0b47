// Both programs in a real pseudo-terminal, as a person at a terminal uses them: what echoes,
// what a key press is, and how every way out leaves the terminal. plomet runs on SDL's dummy
// driver here, so its keys come from the terminal.
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <ostream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/harness/process.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/texts.h"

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
    ASSERT_TRUE(s.wait_for("x=")) << s.output();
    s.type("1.3\r");
    ASSERT_TRUE(s.wait_for("y=")) << s.output();
    s.type("2.7\r");
    ASSERT_TRUE(s.wait_for(GetParam().last_line)) << s.output();
    ASSERT_TRUE(s.wait_key_mode()) << s.output();
  }
};

TEST_P(Terminal, EchoesTheCoordinatesButNotTheKeys) {
  pty_session s(GetParam().path, {}, env);
  enter_point(s);
  EXPECT_NE(s.output().find("x=1.3"), std::string::npos) << s.output();
  EXPECT_NE(s.output().find("y=2.7"), std::string::npos) << s.output();
  const std::string report_end = s.output();
  // One key per wait, as a person presses them: between waits the terminal is in line mode
  // again and would echo what arrives.
  for (int k = 1; k < GetParam().keys; ++k) {
    s.type("q");
    ASSERT_TRUE(s.still_running_after(30)) << "ended after " << k << " keys";
    ASSERT_TRUE(s.wait_key_mode()) << s.output();
  }
  s.type("q");
  EXPECT_EQ(s.wait_end(), 0);
  EXPECT_EQ(s.output().substr(report_end.size()).find('q'), std::string::npos) << s.output();
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

TEST_P(Terminal, AnErrorStartsOnALineOfItsOwn) {
  const std::string name = GetParam().name;
  const struct {
    const char* typed;
    std::string shown;
  } cases[] = {
      // End of input at the prompt: the cursor is still after "x=".
      {"\x04", "x=\r\n" + name + ": x: no number was given"},
      // After a whole line the terminal's echo has ended the line: no empty line in between.
      {"abc\r", "x=abc\r\n" + name + ": x: \"abc\" is not a number"},
      // Both lines pasted at once at "x=": the terminal has echoed the second before the
      // program writes "y=", so the cursor is after "y=" when the second is found wrong.
      {"1.5\rabc\r", "y=\r\n" + name + ": y: \"abc\" is not a number"},
  };
  for (const auto& c : cases) {
    pty_session s(GetParam().path, {}, env);
    ASSERT_TRUE(s.wait_for("x=")) << s.output();
    s.type(c.typed);
    EXPECT_EQ(s.wait_end(), 2);
    EXPECT_NE(s.output().find(c.shown), std::string::npos) << s.output();
  }
}

TEST_P(Terminal, AMessageIsInTheCharacterSetOfTheOutput) {
  // The C locale writes UTF-8 to a terminal: the prompt, and a word in a message too.
  pty_session s(GetParam().path, {}, {"LC_ALL=C", "SDL_VIDEODRIVER=dummy"});
  ASSERT_TRUE(s.wait_for("x=")) << s.output();
  s.type("\xd0\xb0\xd0\xb1\xd0\xb2\r");
  EXPECT_EQ(s.wait_end(), 2);
  EXPECT_NE(s.output().find("x: \"\xd0\xb0\xd0\xb1\xd0\xb2\" is not a number"), std::string::npos) << s.output();
}

TEST_P(Terminal, ATerminalThatCannotClearGetsNoEscapeSequence) {
  const struct {
    const char* name;
    std::vector<std::string> command;
    bool clears;
  } cases[] = {
      {"dumb", {"/usr/bin/env", "TERM=dumb", GetParam().path}, false},
      {"empty", {"/usr/bin/env", "TERM=", GetParam().path}, false},
      {"unset", {"/usr/bin/env", "-u", "TERM", GetParam().path}, false},
      {"xterm", {"/usr/bin/env", "TERM=xterm", GetParam().path}, true},
  };
  for (const auto& c : cases) {
    pty_session s(c.command[0], std::vector<std::string>(c.command.begin() + 1, c.command.end()), env);
    ASSERT_TRUE(s.wait_for("x=")) << c.name << ": " << s.output();
    EXPECT_EQ(s.output().find('\x1b') != std::string::npos, c.clears) << c.name << ": " << s.output();
    s.type("\x04");
    EXPECT_EQ(s.wait_end(), 2);
  }
}

TEST_P(Terminal, AnArrowKeyIsOneKeyPress) {
  // Then a shell reads what is left in the terminal: none of the last arrow's bytes.
  pty_session s("/bin/sh", {"-c", std::string(GetParam().path) + "; read rest; echo \"rest=[$rest]\""},
                env);
  enter_point(s);
  for (int k = 1; k < GetParam().keys; ++k) {
    s.type("\x1b[A");
    ASSERT_TRUE(s.still_running_after(60)) << "ended after " << k << " arrows";
  }
  s.type("\x1b[Aafter\r");  // at once, as a paste arrives
  EXPECT_TRUE(s.wait_for("rest=[after]")) << s.output();
  EXPECT_EQ(s.wait_end(), 0);
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

TEST_P(Terminal, LinesTypedAheadOfTheDialogueAreRead) {
  pty_session s(GetParam().path, {}, env);
  s.type("1.3\r2.7\r");  // before the prompt is there
  ASSERT_TRUE(s.wait_for(GetParam().last_line)) << s.output();
  EXPECT_NE(s.output().find(GetParam().exact), std::string::npos) << s.output();
  ASSERT_TRUE(s.wait_key_mode()) << s.output();
  s.type(std::string(GetParam().keys, 'k'));
  EXPECT_EQ(s.wait_end(), 0);
}

TEST_P(Terminal, WhatIsPastedAfterTheLastKeyStaysForTheShell) {
  // The program, then a shell's read of the line that is left in the terminal.
  pty_session s("/bin/sh", {"-c", std::string(GetParam().path) + "; read rest; echo \"rest=[$rest]\""},
                env);
  enter_point(s);
  s.type(std::string(GetParam().keys, 'k') + "abcdef\r");  // at once, as a paste arrives
  EXPECT_TRUE(s.wait_for("rest=[abcdef]")) << s.output();
  EXPECT_EQ(s.wait_end(), 0);
}

TEST_P(Terminal, AHangUpAtAKeyWaitEndsTheProgramEvenWhenTheSignalIsIgnored) {
  // Started with SIGHUP ignored (nohup does it), so it lives on: from then on the terminal
  // refuses key mode and its reads say that the input has ended (a read gives 0, or EIO in
  // the moment before the hang-up is complete), and every wait ends at once, as at the end of
  // any input: status 0, nothing said. Standard error goes to a file, which outlives the
  // terminal.
  const std::string errors = (std::filesystem::temp_directory_path() /
                              (std::to_string(getpid()) + "-hang-up-" + GetParam().name + ".err")).string();
  pty_session s("/bin/sh", {"-c", "trap '' HUP; exec \"$0\" 2>\"$1\"", GetParam().path, errors}, env);
  enter_point(s);
  s.hang_up();
  const int status = s.wait_end(2000);
  std::ifstream in(errors);
  const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(errors);
  EXPECT_EQ(status, 0) << "standard error: " << said << "\nthe terminal, up to the hang-up:\n" << s.output();
  EXPECT_EQ(said, "");
}

TEST_P(Terminal, InARawTerminalEnterEndsTheDialogueAndCtrlCAKeyWait) {
  // `stty raw`, as a program that ended badly may leave the terminal: Enter sends CR and no
  // LF, and Ctrl-C is a byte like any other. The dialogue reads the terminal as it is; a key
  // wait sets what it needs (Ctrl-C interrupts it) and gives the raw settings back after.
  const struct {
    const char* name;
    std::string keys;
    int status;
  } endings[] = {{"keys", std::string(GetParam().keys, 'k'), 0}, {"Ctrl-C", "\x03", 128 + SIGINT}};
  for (const auto& e : endings) {
    pty_session s("/bin/sh", {"-c", std::string("stty raw && exec ") + GetParam().path}, env);
    ASSERT_TRUE(s.wait_for("x=")) << e.name << ": " << s.output();
    const termios raw = s.mode();
    ASSERT_FALSE(raw.c_lflag & (ICANON | ISIG)) << "stty raw";
    s.type("1.3\r");
    ASSERT_TRUE(s.wait_for("y=")) << e.name << ": " << s.output();
    s.type("2.7\r");
    ASSERT_TRUE(s.wait_for(GetParam().last_line)) << e.name << ": " << s.output();
    ASSERT_TRUE(s.eventually([&] { return (s.mode().c_lflag & ISIG) != 0; })) << e.name << ": no key wait";
    s.type(e.keys);
    EXPECT_EQ(s.wait_end(), e.status) << e.name << ": " << s.output();
    EXPECT_TRUE(harness::same_mode(s.mode(), raw)) << e.name;
  }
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
  ASSERT_TRUE(s.wait_for("x=")) << s.output();
  if (e.when != moment::x_prompt) {
    s.type("1.3\r");
    ASSERT_TRUE(s.wait_for("y=")) << s.output();
  }
  if (e.when == moment::key_wait) {
    s.type("2.7\r");
    ASSERT_TRUE(s.wait_for(p.last_line)) << s.output();
    ASSERT_TRUE(s.wait_key_mode()) << s.output();
  }
  if (e.typed)
    s.type("\x03");
  else
    s.signal(e.sig);
  EXPECT_EQ(s.wait_end(), 128 + e.sig);
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

// The output's character set is chosen once, at start, from the locale and from what standard
// output is: the C locale writes UTF-8 to a terminal and the code page 866 bytes to a pipe; a
// locale that is not installed writes the character set its name gives.
struct encoding_case {
  const char* name;
  std::vector<std::string> locale;
  bool terminal;        // standard output a terminal, or a pipe
  const char* codeset;  // what the prompt is written in
};

void PrintTo(const encoding_case& c, std::ostream* os) { *os << c.name; }

const encoding_case encodings[] = {
    {"CToAPipe", {"LC_ALL=C"}, false, "CP866"},
    {"CToATerminal", {"LC_ALL=C"}, true, "UTF-8"},
    {"PosixToAPipe", {"LC_ALL=POSIX"}, false, "CP866"},
    {"PosixToATerminal", {"LC_ALL=POSIX"}, true, "UTF-8"},
    {"CUtf8ToAPipe", {"LC_ALL=C.UTF-8"}, false, "UTF-8"},
    {"CUtf8ToATerminal", {"LC_ALL=C.UTF-8"}, true, "UTF-8"},
    {"UninstalledUtf8ToAPipe", {"LC_ALL=", "LC_CTYPE=", "LANG=en_US.UTF-8"}, false, "UTF-8"},
    {"UninstalledUtf8ToATerminal", {"LC_ALL=", "LC_CTYPE=", "LANG=en_US.UTF-8"}, true, "UTF-8"},
    {"UninstalledKoi8ToAPipe", {"LC_ALL=", "LC_CTYPE=ru_RU.KOI8-R", "LANG=C"}, false, "KOI8-R"},
    {"LcAllBeforeLang", {"LC_ALL=ru_RU.KOI8-R", "LC_CTYPE=", "LANG=en_US.UTF-8"}, false, "KOI8-R"},
    // A character set without Cyrillic: a question mark for each letter. ASCII by both its
    // names alike.
    {"WithoutCyrillic", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.ISO-8859-1"}, false, "ISO-8859-1"},
    {"Ascii", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.ASCII"}, false, "ASCII"},
    {"AsciiByItsStandardName", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.ANSI_X3.4-1968"}, false, "ASCII"},
    // A name iconv does not know, and the character sets no terminal shows (ASCII would not
    // stay ASCII, or letters would become escape sequences or shifts): the programs' own bytes.
    {"Unknown", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.NO-SUCH-SET"}, false, "CP866"},
    {"Utf16", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.UTF-16"}, false, "CP866"},
    {"Utf32", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.UTF-32"}, false, "CP866"},
    {"Ucs2", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.UCS-2"}, false, "CP866"},
    {"Ebcdic", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.EBCDIC-US"}, false, "CP866"},
    {"Utf7", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.UTF-7"}, false, "CP866"},
    {"Iso2022Jp", {"LC_ALL=", "LC_CTYPE=", "LANG=ja_JP.ISO-2022-JP"}, false, "CP866"},
    {"Utf16ToATerminal", {"LC_ALL=", "LC_CTYPE=", "LANG=xx.UTF-16"}, true, "CP866"},
};

// The prompt converted from UTF-8 by iconv, a question mark for each letter the character set
// lacks.
std::string prompt_in(const char* codeset) {
  iconv_t cd = iconv_open(codeset, "UTF-8");
  std::string in = harness::prompt_utf8, out(4 * in.size(), '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  while (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) && errno == EILSEQ && ol > 0) {
    *op++ = '?';
    --ol;
    do ++ip, --il;
    while (il > 0 && (*ip & 0xc0) == 0x80);  // the rest of the UTF-8 letter
  }
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

class OutputEncoding : public testing::TestWithParam<encoding_case> {};

TEST_P(OutputEncoding, IsChosenFromTheLocaleAndTheOutput) {
  const encoding_case& c = GetParam();
  std::string prompt = prompt_in(c.codeset);
  ASSERT_FALSE(prompt.empty());
  if (c.terminal) {
    pty_session s(QUINDLE, {}, c.locale);
    prompt.back() = '\r';  // the terminal's line feed is \r\n
    EXPECT_TRUE(s.wait_for(prompt)) << s.output();
  } else {
    auto o = harness::run(QUINDLE, "1 1\n", c.locale);
    EXPECT_EQ(o.out.substr(0, prompt.size()), prompt);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, OutputEncoding, testing::ValuesIn(encodings),
                         [](const auto& c) { return std::string(c.param.name); });

INSTANTIATE_TEST_SUITE_P(Programs, Terminal, testing::ValuesIn(programs),
                         [](const auto& c) { return std::string(c.param.name); });
INSTANTIATE_TEST_SUITE_P(Programs, TerminalEnding,
                         testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(endings)),
                         [](const auto& c) {
                           return std::string(std::get<0>(c.param).name) + std::get<1>(c.param).name;
                         });

class ClosedOutput : public testing::TestWithParam<program> {};

TEST_P(ClosedOutput, EndsQuietlyWhenTheReaderWentAway) {
  // As `quindle | head -3` does when head has had its lines.
  auto o = harness::run_with_output_closed(GetParam().path, "1.3 2.7\n1234567", env);
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "");
}

TEST_P(ClosedOutput, SaysSoWhenTheOutputCannotBeWritten) {
  auto o = harness::run("/bin/sh", "1.3 2.7\n1234567", env,
                        {"-c", "exec \"$0\" > /dev/full", GetParam().path});
  EXPECT_EQ(o.status, 3);
  EXPECT_NE(o.err.find(std::string(GetParam().name) + ": cannot write the output: No space left on device"),
            std::string::npos)
      << o.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedOutput, testing::ValuesIn(programs),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
