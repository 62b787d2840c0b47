// plomet with a real window on a private X server, driven through the terminal and the window
// as a person does: the window appears at the first key wait, each key press in it adds the
// next layer, it shows the surface pixel for pixel at a whole scale however it is resized or
// covered, a wait costs nothing while idle, and closing the window or losing the display ends
// the program properly.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/harness/png_file.h"
#include "testing/harness/process.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/scene_probes.h"
#include "testing/harness/texts.h"
#include "testing/harness/window_keys.h"
#include "testing/harness/x_server.h"

namespace {

using harness::pty_session;
using harness::x_server;

class PlometWindow : public testing::Test {
 protected:
  explicit PlometWindow(int depth = 24, x_server::options o = {}, int screen_w = 1024, int screen_h = 768)
      : x{screen_w, screen_h, depth, o} {}

  void SetUp() override {
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    // In the sanitizer build leak checking is off for this run only: the display libraries
    // that SDL loads (D-Bus, Mesa) leave allocations behind at exit. The rest of the suite,
    // plomet on the dummy driver included, keeps it on.
    session = std::make_unique<pty_session>(
        PLOMET, std::vector<std::string>{"--png", picture},
        std::vector<std::string>{"LC_ALL=C", "DISPLAY=" + x.name(), "SDL_VIDEODRIVER=",
                                 "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(session->wait_for("x=")) << session->output();
    window = x.find("plomet");
    ASSERT_NE(window, 0u) << "the window is created before the dialogue";
    EXPECT_FALSE(x.is_viewable(window)) << "and hidden, so the terminal keeps the keyboard";
    session->type("1.3\r2.7\r");
    ASSERT_TRUE(session->wait_for("p=0.000203%")) << session->output();
    ASSERT_TRUE(eventually([&] { return x.is_viewable(window); })) << "shown at the first wait";
  }

  template <class F>
  bool eventually(F condition) {
    return session->eventually(condition);
  }

  // The pixel shows the colour, as the window's visual carries it.
  bool pixel_becomes(int px, int py, std::uint32_t rgb) {
    return eventually([&] { return x.pixel(window, px, py) == x.carried(window, rgb); });
  }

  void TearDown() override { std::remove(picture.c_str()); }

  // What the window shows at 640 x 480 is the picture kept in the file at the end, pixel for
  // pixel, through the palette as the visual carries it.
  void expect_shown_as_kept(const std::vector<std::uint32_t>& shown) {
    harness::png_file file = harness::read_png(picture);
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.pixels.size(), shown.size());
    std::vector<std::uint32_t> palette;
    for (const auto& c : file.palette)
      palette.push_back(x.carried(window, static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2])));
    int differ = 0;
    std::uint32_t first_shown = 0, first_expected = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const std::uint32_t expected = palette.at(file.pixels[i]);
      if (shown[i] != expected && differ++ == 0) first_shown = shown[i], first_expected = expected;
    }
    EXPECT_EQ(differ, 0) << "the first shown as " << std::hex << first_shown << " for " << first_expected;
  }

  void expect_keys_at_the_terminal_to_count_while_the_server_is_stopped();

  // Every layer in turn, then the seventh key; what the window showed before it is the picture
  // kept.
  void expect_every_layer_as_kept() {
    for (const harness::probe& p : harness::layer_probes) {
      x.press_key(window);
      EXPECT_TRUE(pixel_becomes(p.x, p.y, p.rgb)) << p.x << "," << p.y << " is " << std::hex << x.pixel(window, p.x, p.y);
    }
    EXPECT_TRUE(session->still_running_after(100));
    const std::vector<std::uint32_t> shown = x.pixels(window, 0, 0, 640, 480);
    x.press_key(window, "Return");
    EXPECT_EQ(session->wait_end(), 0);
    EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
    expect_shown_as_kept(shown);
  }

  x_server x;  // 1024 x 768 unless said otherwise: room for the 640 x 480 window at scale 1
  // Where plomet keeps the finished picture, when the seventh key ends the scene.
  const std::string picture = (std::filesystem::temp_directory_path() /
                               (std::to_string(getpid()) + "-window.png")).string();
  std::unique_ptr<pty_session> session;
  unsigned long window = 0;
};

// The same on screens of each depth of true colour: 24 bits, and 16 and 15, whose visuals carry
// fewer bits of each channel (5, 6 and 5; 5 each).
class PlometWindowAtDepth : public PlometWindow, public testing::WithParamInterface<int> {
 protected:
  PlometWindowAtDepth() : PlometWindow(GetParam()) {}
};

TEST_P(PlometWindowAtDepth, ShowsTheReportThenOneLayerPerKeyPressInTheWindow) {
  // The report as text: white glyph pixels in the first row of cells, before any key.
  // The window is mapped a moment before its first picture is on it.
  EXPECT_TRUE(eventually([&] {
    const std::vector<std::uint32_t> cells = x.pixels(window, 0, 0, 64, 16);
    return std::find(cells.begin(), cells.end(), 0xFFFFFFu) != cells.end();
  }));

  // On this machine's server, through memory shared with it.
  EXPECT_TRUE(x.maps_shared_memory());
  expect_every_layer_as_kept();
}

INSTANTIATE_TEST_SUITE_P(TrueColour, PlometWindowAtDepth, testing::Values(24, 16, 15),
                         [](const testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "Bits"; });

// A server without the MIT-SHM extension: the pixels go in requests, all of them right.
class PlometWindowWithoutSharedMemory : public PlometWindow {
 protected:
  PlometWindowWithoutSharedMemory() : PlometWindow(24, {.shared_memory = false}) {}
};

TEST_F(PlometWindowWithoutSharedMemory, ShowsEveryLayerInRequests) {
  expect_every_layer_as_kept();
  EXPECT_FALSE(x.maps_shared_memory());
}

// A window of each kind of size: the picture's, twice it, one the picture fits once or twice
// with black round it, and one smaller than the picture. After each key what the window shows,
// drawn by what the layer changed, is what it shows drawn whole, as after being covered.
struct window_size {
  const char* name;
  int w, h;
};

void PrintTo(const window_size& s, std::ostream* os) { *os << s.name; }

class PlometWindowSized : public PlometWindow, public testing::WithParamInterface<window_size> {
 protected:
  PlometWindowSized() : PlometWindow(24, {}, 1600, 1200) {}

  // The window, once plomet has dealt with all it had and the server with all it was sent.
  std::vector<std::uint32_t> settled() {
    EXPECT_TRUE(session->settles()) << "it never stops waking";
    x.pixel(window, 0, 0);  // a round trip: the server is done with what came before
    return x.pixels(window, 0, 0, GetParam().w, GetParam().h);
  }
};

TEST_P(PlometWindowSized, EveryLayerDrawnByWhatItChangedIsTheWholeFrame) {
  const window_size& size = GetParam();
  x.resize(window, size.w, size.h);
  ASSERT_TRUE(eventually([&] { return x.on_screen(window).width == size.w && x.on_screen(window).height == size.h; }));
  std::vector<std::uint32_t> before;
  for (int key = 0; key <= 6; ++key) {
    if (key > 0) x.press_key(window);
    const std::vector<std::uint32_t> changed = settled();
    x.cover(window);
    const std::vector<std::uint32_t> whole = settled();
    ASSERT_EQ(changed.size(), static_cast<std::size_t>(size.w * size.h));
    std::size_t differ = 0, first = 0;
    for (std::size_t i = changed.size(); i-- > 0;)
      if (changed[i] != whole[i]) ++differ, first = i;
    EXPECT_EQ(differ, 0u) << "after key " << key << ", the first at (" << first % size.w << ", " << first / size.w
                          << "): " << std::hex << changed[first] << " for " << whole[first];
    EXPECT_NE(changed, before) << "key " << key << " changed nothing that shows";
    before = changed;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlometWindowSized,
                         testing::Values(window_size{"Once", 640, 480}, window_size{"Twice", 1280, 960},
                                         window_size{"OnceWithBlackRound", 1000, 700},
                                         window_size{"TwiceWithBlackRound", 1400, 1000},
                                         window_size{"SmallerThanThePicture", 500, 300}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlometWindow, TheTitleSaysWhatTheNextKeyDoes) {
  const char* const titles[] = {
      "plomet - key 1 of 7 draws the axes",
      "plomet - key 2 of 7 draws the grid of the domain",
      "plomet - key 3 of 7 draws the value stalks",
      "plomet - key 4 of 7 draws the surface",
      "plomet - key 5 of 7 draws the point's construction lines",
      "plomet - key 6 of 7 draws the point's height and circle",
      "plomet - key 7 of 7 ends the program",
  };
  for (const char* title : titles) {
    EXPECT_TRUE(eventually([&] { return x.title(window) == title; })) << x.title(window);
    x.press_key(window);
  }
  EXPECT_EQ(session->wait_end(), 0);
}

TEST_F(PlometWindow, AResizedWindowShowsThePictureAtTheLargestWholeScaleCentred) {
  x.press_key(window);
  ASSERT_TRUE(pixel_becomes(160, 200, 0xFFFFFF));  // the value axis, at scale 1 and no border
  // 1000 x 700: scale 1, the picture 180 pixels from the left and 110 from the top.
  x.resize(window, 1000, 700);
  EXPECT_TRUE(pixel_becomes(180 + 160, 110 + 200, 0xFFFFFF));
  EXPECT_EQ(x.pixel(window, 160, 200), 0x000000u);
  EXPECT_EQ(x.pixel(window, 180 + 639, 110 + 320), 0xFFFFFFu);  // the x axis's tip
  EXPECT_EQ(x.pixel(window, 180 + 640, 110 + 320), 0x000000u);  // the border beyond it
  // 1290 x 970: scale 2, 5 pixels of border all round; each picture pixel is 2 x 2.
  x.resize(window, 1290, 970);
  EXPECT_TRUE(pixel_becomes(5 + 2 * 160, 5 + 2 * 200, 0xFFFFFF));
  EXPECT_EQ(x.pixel(window, 5 + 2 * 160 + 1, 5 + 2 * 200 + 1), 0xFFFFFFu);
  EXPECT_EQ(x.pixel(window, 5 + 2 * 160 + 2, 5 + 2 * 200), 0x000000u);
  EXPECT_EQ(x.pixel(window, 4, 5 + 2 * 320), 0x000000u);
}

TEST_F(PlometWindow, AWindowSmallerThanThePictureShowsAllOfItScaledDownItsOneSpacedLinesIncluded) {
  x.press_key(window);
  ASSERT_TRUE(pixel_becomes(160, 200, 0xFFFFFF));
  // 500 x 300: the picture at 400 x 300, 50 columns from the left.
  x.resize(window, 500, 300);
  EXPECT_TRUE(eventually([&] { return harness::whole_picture_shows(x.pixels(window, 0, 0, 500, 300), 500, 300).empty(); }))
      << harness::whole_picture_shows(x.pixels(window, 0, 0, 500, 300), 500, 300);
  // The grid of the domain: nine lines one pixel apart from the next by 14, each still there.
  x.press_key(window);
  ASSERT_TRUE(eventually([&] { return x.pixel(window, 50 + 200 * 400 / 640, 335 * 300 / 480) != 0; }));
  const std::vector<std::uint32_t> shown = x.pixels(window, 0, 0, 500, 300);
  ASSERT_EQ(shown.size(), 500u * 300u);
  for (int j = 1; j <= 9; ++j) {
    // The line y = 0.5 j runs along row 320 + 15 j; looked at in its middle, where nothing
    // else is drawn, in the rows of the window that cover that row.
    const int row = 320 + 15 * j, column = 50 + (295 - 12 * j) * 400 / 640;
    bool green = false;
    for (int r = row * 300 / 480; r <= ((row + 1) * 300 - 1) / 480; ++r) {
      const std::uint32_t p = shown[static_cast<std::size_t>(r * 500 + column)];
      green |= (p >> 8 & 0xFF) > (p >> 16 & 0xFF) && (p >> 8 & 0xFF) > (p & 0xFF);
    }
    EXPECT_TRUE(green) << "grid line " << j;
  }
}

TEST_F(PlometWindow, AHugeWindowCostsNoCopyOfItsSize) {
  x.press_key(window);
  ASSERT_TRUE(pixel_becomes(160, 200, 0xFFFFFF));
  // 20000 x 20000: the picture at 31 x, from (80, 2560) of the window. The screen shows the
  // part of the window round the value axis, which is at window column 80 + 31 * 160.
  x.resize(window, 20000, 20000, -4800, -8500);
  EXPECT_TRUE(pixel_becomes(80 + 31 * 160 + 15, 2560 + 31 * 200, 0xFFFFFF));
  EXPECT_EQ(x.pixel(window, 80 + 31 * 160 + 31, 2560 + 31 * 200), 0x000000u);
  // A window-sized copy in the window's pixel format would be 1.6 GB.
  RecordProperty("peak_kb", std::to_string(session->peak_kb()));
  EXPECT_LT(session->peak_kb(), 300 * 1024);
}

TEST_F(PlometWindow, WhatWasCoveredIsDrawnAgain) {
  for (int k = 0; k < 3; ++k) x.press_key(window);
  ASSERT_TRUE(pixel_becomes(220, 310, 0xAA00AA));
  x.cover(window);  // a white window over it for a moment
  EXPECT_TRUE(pixel_becomes(300, 100, 0x000000));
  EXPECT_TRUE(pixel_becomes(220, 310, 0xAA00AA));
  EXPECT_EQ(x.pixel(window, 160, 200), 0xFFFFFFu);
}

TEST_F(PlometWindow, AWaitCostsNothingWhileIdle) {
  x.press_key(window);
  ASSERT_TRUE(pixel_becomes(160, 200, 0xFFFFFF));
  // Settled (the last picture's replies in), then a second of nothing: polling every 10 ms
  // would wake it a hundred times.
  ASSERT_TRUE(session->settles()) << "it never stops waking";
  EXPECT_LE(session->wake_ups_over(1000), 5) << "woken while nothing happened";
}

TEST(PlometWindowless, AnEightBitDisplaySaysThatItHasNoRenderer) {
  x_server eight_bit(1024, 768, 8);
  ASSERT_TRUE(eight_bit.ok()) << "Xvfb did not start";
  auto o = harness::run(PLOMET, "1 1\n",
                        {"LC_ALL=C", "DISPLAY=" + eight_bit.name(), "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=",
                         "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out.rfind("Graphics error: cannot draw in the window: the display has an 8-bit visual, "
                        "for which SDL has no renderer", 0),
            0u)
      << o.out;
}

// Keys in the window and at the terminal, modifiers alone, keys held down: each counted as
// the table says.
class PlometWindowKeys : public PlometWindow, public testing::WithParamInterface<harness::key_case> {};

TEST_P(PlometWindowKeys, CountAsKeyPressesOfTheSceneAsATableSays) {
  const harness::key_case& c = GetParam();
  ASSERT_TRUE(harness::do_steps(c, x, window, *session));
  EXPECT_TRUE(harness::shows_layers(
      c, 0, [&](const harness::probe& p) { return x.pixel(window, p.x, p.y) == p.rgb; },
      [&](auto condition, int ms) { return session->eventually(condition, ms); }));
  // The rest of the seven, from the terminal, end the scene.
  session->type(std::string(static_cast<std::size_t>(7 - c.counted), 'k'));
  EXPECT_EQ(session->wait_end(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, PlometWindowKeys, testing::ValuesIn(harness::key_cases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PlometWindow, KeysTypedInAQuickBurstAllCount) {
  // Keys that arrive while a layer is being put on the screen must not wait for the next one.
  x.type_keys(window, {"a", "s", "d", "f", "g", "h", "j"}, 1);
  EXPECT_EQ(session->wait_end(2000), 0) << session->output();
}

// The fixture's run keeps the picture: closed before the seventh key, it has none to keep.
const char* const not_kept = "plomet: the window was closed before the seventh key: no picture was written";

TEST_F(PlometWindow, ClosingTheWindowEndsTheProgramAtOnce) {
  for (int k = 0; k < 3; ++k) x.press_key(window);
  EXPECT_TRUE(pixel_becomes(220, 310, 0xAA00AA));
  const auto start = std::chrono::steady_clock::now();
  x.close(window);
  EXPECT_EQ(session->wait_end(2000), 4) << session->output();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(session->wait_for(not_kept, 500)) << session->output();
  EXPECT_FALSE(std::filesystem::exists(picture));
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST_F(PlometWindow, DestroyingTheWindowFromOutsideEndsTheProgramAsClosingItDoes) {
  for (int k = 0; k < 3; ++k) x.press_key(window);
  EXPECT_TRUE(pixel_becomes(220, 310, 0xAA00AA));
  auto destroyed = harness::run("/usr/bin/xdotool", "", {"DISPLAY=" + x.name()},
                                {"windowclose", std::to_string(window)});
  ASSERT_EQ(destroyed.status, 0) << destroyed.err;
  EXPECT_EQ(session->wait_end(2000), 4) << session->output();
  EXPECT_TRUE(session->wait_for(not_kept, 500)) << session->output();
  EXPECT_EQ(session->output().find("X Error"), std::string::npos) << session->output();
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST_F(PlometWindow, LosingTheDisplayEndsTheProgramWithAMessage) {
  x.press_key(window);
  EXPECT_TRUE(pixel_becomes(160, 200, 0xFFFFFF));
  x.kill_server();
  EXPECT_EQ(session->wait_end(2000), 1);
  EXPECT_TRUE(session->wait_for("plomet: lost the connection to the display (the X server went away)", 500))
      << session->output();
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST_F(PlometWindow, AConnectionClosedByTheServerIsSaidToBeClosed) {
  x.press_key(window);
  EXPECT_TRUE(pixel_becomes(160, 200, 0xFFFFFF));
  x.kill_client(window);  // as xkill does
  EXPECT_EQ(session->wait_end(2000), 1);
  EXPECT_TRUE(session->wait_for("plomet: lost the connection to the display (the connection was closed)", 500))
      << session->output();
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

// A stopped X server reads nothing and answers nothing: the keys typed at the terminal go on
// counting, the scene goes on with them and ends at the seventh, the picture kept. Through
// shared memory and through requests, which fill the socket.
void PlometWindow::expect_keys_at_the_terminal_to_count_while_the_server_is_stopped() {
  x.press_key(window);
  ASSERT_TRUE(pixel_becomes(160, 200, 0xFFFFFF));
  x.press_key(window);
  ASSERT_TRUE(pixel_becomes(200, 335, 0x00AA00));
  x.stop_server();
  for (int key = 3; key <= 7; ++key) {
    session->type(" ");
    session->still_running_after(100);
  }
  const int status = session->wait_end(5000);
  x.resume_server();
  EXPECT_EQ(status, 0) << session->output();
  EXPECT_TRUE(std::filesystem::exists(picture));
}

TEST_F(PlometWindow, KeysAtTheTerminalCountWhileTheXServerIsStopped) {
  expect_keys_at_the_terminal_to_count_while_the_server_is_stopped();
}

TEST_F(PlometWindowWithoutSharedMemory, KeysAtTheTerminalCountWhileTheXServerIsStopped) {
  expect_keys_at_the_terminal_to_count_while_the_server_is_stopped();
}

TEST(PlometWindowHidden, DestroyedWhileThePointIsAskedForEndsAsAClosedWindowAtTheFirstWait) {
  x_server x(1024, 768);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  pty_session session(PLOMET, {},
                      {"LC_ALL=C", "DISPLAY=" + x.name(), "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=",
                       "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(session.wait_for("x=")) << session.output();
  const Window window = x.find("plomet");
  ASSERT_NE(window, 0u);
  auto destroyed = harness::run("/usr/bin/xdotool", "", {"DISPLAY=" + x.name()}, {"windowclose", std::to_string(window)});
  ASSERT_EQ(destroyed.status, 0) << destroyed.err;
  session.type("1.3\r2.7\r");
  EXPECT_TRUE(session.wait_for("p=0.000203%")) << session.output();
  EXPECT_EQ(session.wait_end(2000), 0) << session.output();
  EXPECT_EQ(session.output().find("plomet:"), std::string::npos) << session.output();
  EXPECT_TRUE(harness::same_mode(session.mode(), session.initial_mode()));
}

TEST(PlometWindowless, WithoutADescriptorLeftItSaysSoNotThatNoServerRuns) {
  x_server x(1024, 768);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  // Standard input, output and error, and one more: not enough for SDL's connections. Nor two
  // more where a picture file keeps one from the start: the run ends there, not after the
  // seventh key. What the test's runner left open is closed first.
  const std::string picture =
      (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-windowless.png")).string();
  const struct {
    const char* limit;
    std::vector<std::string> args;
  } cases[] = {{"4", {}}, {"5", {"--png", picture}}};
  for (const auto& c : cases) {
    const char* script =
        "for fd in $(ls /proc/$$/fd); do [ \"$fd\" -gt 2 ] && eval \"exec $fd>&-\"; done; ulimit -n \"$1\" && shift && "
        "exec \"$0\" \"$@\"";
    std::vector<std::string> args = {"-c", script, PLOMET, c.limit};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto o = harness::run("/bin/bash", "1.3 2.7\n1234567",
                          {"LC_ALL=C", "DISPLAY=" + x.name(), "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=",
                           "ASAN_OPTIONS=detect_leaks=0"},
                          args);
    EXPECT_EQ(o.status, 1) << c.limit;
    EXPECT_EQ(o.out, "Graphics error: cannot open the X display \"" + x.name() +
                         "\": the program has no file descriptor left to connect with (Too many open files; "
                         "ulimit -n raises the limit)\nPress any key to halt:")
        << c.limit << " " << o.err;
    EXPECT_FALSE(std::filesystem::exists(picture)) << c.limit;
  }
}

// Something at the display that takes the connection and never answers: the X server stopped
// (SIGSTOP), or a port that accepts and says nothing. With the X driver the program waits a
// bounded time for the first answer, says so in the graphics error's form and ends with status
// 1 after the key; with the dummy driver it never talks to it, and runs. No session bus is set,
// as over ssh: a library that started one would talk to that display too.
struct silent_display_case {
  const char* name;
  bool stopped_server;  // else a port that says nothing
  bool dummy;           // SDL_VIDEODRIVER=dummy, else the X driver
};

void PrintTo(const silent_display_case& c, std::ostream* os) { *os << c.name; }

class PlometAtADisplayThatDoesNotAnswer : public testing::TestWithParam<silent_display_case> {};

TEST_P(PlometAtADisplayThatDoesNotAnswer, DoesNotHang) {
  const silent_display_case& c = GetParam();
  std::unique_ptr<x_server> server;
  std::unique_ptr<harness::silent_display> port;
  std::string display;
  if (c.stopped_server) {
    server = std::make_unique<x_server>(1024, 768);
    ASSERT_TRUE(server->ok()) << "Xvfb did not start";
    display = server->name();
    server->stop_server();
  } else {
    port = std::make_unique<harness::silent_display>();
    ASSERT_TRUE(port->ok()) << "no free display number on the loopback";
    display = port->name();
  }
  const auto start = std::chrono::steady_clock::now();
  // timeout(1) ends a program that hangs, so that the test fails instead of hanging too.
  const harness::outcome o = harness::run(
      "/usr/bin/timeout", c.dummy ? "1.3 2.7\n1234567" : "k",
      {"LC_ALL=C", "DISPLAY=" + display, c.dummy ? "SDL_VIDEODRIVER=dummy" : "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=",
       "DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=", "ASAN_OPTIONS=detect_leaks=0"},
      {"20", PLOMET});
  const auto took = std::chrono::steady_clock::now() - start;
  if (c.dummy) {
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("p=0.000203%"), std::string::npos) << o.out;
  } else {
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.out, "Graphics error: cannot open the X display \"" + display +
                         "\": no answer within 3 seconds: is an X server running there? " + harness::way_out +
                         "\nPress any key to halt:");
  }
  EXPECT_EQ(o.err, "");
  EXPECT_LT(took, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlometAtADisplayThatDoesNotAnswer,
    testing::Values(silent_display_case{"StoppedServer", true, false},
                    silent_display_case{"SilentPort", false, false},
                    silent_display_case{"StoppedServerDummyDriver", true, true},
                    silent_display_case{"SilentPortDummyDriver", false, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
