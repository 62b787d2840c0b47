// plomet --terminal where students run it: through ssh -t to a terminal that shows sixel, in
// tmux and in GNU screen (which pass no pictures: cells), each a real program between plomet
// and the terminal. tmux is also the terminal that reads back what screen shows.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/harness/png_file.h"
#include "testing/harness/process.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/scratch_folder.h"
#include "testing/harness/sshd.h"
#include "testing/harness/terminal_output.h"

namespace {

// The scene's run, as typed: the point, then the seven keys.
const std::string point_typed = "1.3\r2.7\r";

TEST(PlometOverSsh, DrawsInTheTerminalAtTheOtherEndOfTheConnection) {
  harness::sshd server;
  ASSERT_TRUE(server.ok()) << server.log();
  const harness::scratch_folder scratch("plomet-over-ssh");
  ASSERT_NE(scratch.path(), "");
  const std::string picture = scratch / "ssh.png", work = scratch / "work";
  std::filesystem::create_directories(work);
  // No display at the other end, as on a lab server reached by plain ssh; the terminal here
  // shows sixel and gives its size in pixels, which ssh carries over.
  const std::string command = std::string("env LC_ALL=C.UTF-8 DISPLAY= WAYLAND_DISPLAY= SDL_VIDEODRIVER= ") + PLOMET +
                              " --terminal --png " + picture + "; echo plomet-status $?";
  std::vector<std::string> args = server.ssh_args("-x", command, true);
  harness::pty_session session("/usr/bin/ssh", args, {"TERM=xterm-256color"}, {100, 40, 1000, 800});
  ASSERT_TRUE(session.wait_for("\x1b[c", 10000)) << server.log();
  session.type("\x1b[?62;4c");
  ASSERT_TRUE(session.wait_for("x="));
  session.type(point_typed);
  ASSERT_TRUE(session.wait_for("p=0.000203%"));
  session.type("abcdefg");
  ASSERT_TRUE(session.wait_for("plomet-status 0")) << session.output();
  EXPECT_EQ(harness::sixel_count(session.output()), 6);
  const harness::rgb_picture shown = harness::last_sixel(session.output(), work);
  const harness::png_file file = harness::read_png_as_rgb(picture);
  ASSERT_EQ(shown.error, "");
  ASSERT_EQ(file.error, "");
  ASSERT_EQ(shown.width * shown.height * 3, static_cast<int>(file.pixels.size()));
  int differ = 0;
  for (std::size_t i = 0; i < shown.pixels.size(); ++i)
    for (std::size_t k = 0; k < 3; ++k) differ += std::abs(shown.pixels[i][k] - file.pixels[3 * i + k]) > 2;
  EXPECT_EQ(differ, 0);
}

// A tmux server of the test's own, with no configuration of the user's, its socket in `folder`;
// stopped at the end.
class tmux {
 public:
  explicit tmux(const harness::scratch_folder& folder) : socket_(folder / "tmux") {}
  ~tmux() { command({"kill-server"}); }
  harness::outcome command(std::vector<std::string> args) {
    args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
    return harness::run("/usr/bin/tmux", "", {"TERM=xterm-256color"}, args);
  }
  std::string screen(bool colours = false) {
    std::vector<std::string> args = {"capture-pane", "-p", "-N"};
    if (colours) args.push_back("-e");
    return command(args).out;
  }
  bool shows(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      usleep(10000);
    }
    return false;
  }

 private:
  std::string socket_;
};

struct multiplexer {
  const char* name;
  bool in_screen;  // the command run by GNU screen in tmux's pane, or by the pane's shell
};

void PrintTo(const multiplexer& m, std::ostream* os) { *os << m.name; }

class PlometInMultiplexer : public testing::TestWithParam<multiplexer> {};

TEST_P(PlometInMultiplexer, DrawsCellsOfTheWholePictureInTheTerminalsColours) {
  const harness::scratch_folder scratch("plomet-multiplexed");
  ASSERT_NE(scratch.path(), "");
  const std::string picture = scratch / "multiplexed.png", screens = scratch / "screens";
  std::filesystem::create_directories(screens);
  std::filesystem::permissions(screens, std::filesystem::perms::owner_all);
  tmux t(scratch);
  // The status on the prompt's row, as a prompt stays there: a line feed on the last row would
  // scroll the picture up.
  const std::string run = std::string(PLOMET) + " --terminal --png " + picture + "; printf \"plomet-status %s\" $?; sleep 30";
  std::string wrap;
  if (GetParam().in_screen) {
    // A screen that ends when tmux goes, rather than going on detached after the test.
    const std::string screenrc = scratch / "screenrc";
    std::ofstream(screenrc) << "autodetach off\n";
    wrap = "screen -q -c " + screenrc + " ";
  }
  const std::string shell = "env LC_ALL=C.UTF-8 DISPLAY= SCREENDIR=" + screens + " " + wrap + "sh -c '" + run + "'";
  ASSERT_EQ(t.command({"new-session", "-d", "-x", "80", "-y", "24", shell}).status, 0);
  ASSERT_TRUE(t.shows("x=")) << t.screen();
  t.command({"send-keys", "-l", point_typed});
  ASSERT_TRUE(t.shows("p=0.000203%")) << t.screen();
  t.command({"send-keys", "-l", "abcdefg"});
  ASSERT_TRUE(t.shows("plomet-status 0")) << t.screen();
  const auto cells = harness::cells_of(t.screen(true), 80, 24);
  const harness::png_file file = harness::read_png(picture);
  ASSERT_EQ(file.error, "");
  // 23 rows hold 61 columns of the picture's shape; the prompt's row is below them.
  EXPECT_EQ(harness::cells_misshow(cells, file.pixels, 61, 23), "") << t.screen(true);
}

INSTANTIATE_TEST_SUITE_P(Multiplexers, PlometInMultiplexer,
                         testing::Values(multiplexer{"Tmux", false}, multiplexer{"GnuScreen", true}),
                         [](const auto& m) { return std::string(m.param.name); });

}  // namespace
