// plomet with a real window on a private X server, driven through the terminal and the window
// as a person does: the window appears at the first key wait, each key press in it adds the
// next layer, and closing the window or losing the display ends the program properly.
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "testing/process.h"
#include "testing/pty_session.h"
#include "testing/x_server.h"

namespace {

using harness::pty_session;
using harness::x_server;

class PlometWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    // In the sanitizer build leak checking is off for this run only: the display libraries
    // that SDL loads (D-Bus, Mesa) leave allocations behind at exit. The rest of the suite,
    // plomet on the dummy driver included, keeps it on.
    session = std::make_unique<pty_session>(
        PLOMET, std::vector<std::string>{},
        std::vector<std::string>{"LC_ALL=C", "DISPLAY=" + x.name(), "SDL_VIDEODRIVER=",
                                 "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_TRUE(session->wait_for("x=")) << session->screen();
    window = x.find("plomet");
    ASSERT_NE(window, 0u) << "the window is created before the dialogue";
    EXPECT_FALSE(x.is_viewable(window)) << "and hidden, so the terminal keeps the keyboard";
    session->type("1.3\r2.7\r");
    ASSERT_TRUE(session->wait_for("p=0.000203%")) << session->screen();
    ASSERT_TRUE(eventually([&] { return x.is_viewable(window); })) << "shown at the first wait";
  }

  // Polls a condition for up to five seconds, keeping the terminal drained.
  template <class F>
  bool eventually(F condition) {
    for (int i = 0; i < 500; ++i) {
      if (condition()) return true;
      session->still_running_after(10);
    }
    return false;
  }

  bool pixel_becomes(int px, int py, std::uint32_t rgb) {
    return eventually([&] { return x.pixel(window, px, py) == rgb; });
  }

  x_server x{1024, 768};  // room for the 640 x 480 window at scale 1
  std::unique_ptr<pty_session> session;
  unsigned long window = 0;
};

TEST_F(PlometWindow, ShowsTheReportThenOneLayerPerKeyPressInTheWindow) {
  // The report as text: white glyph pixels in the first row of cells, before any key.
  // The window is mapped a moment before its first picture is on it.
  EXPECT_TRUE(eventually([&] {
    for (int px = 0; px < 64; ++px)
      for (int py = 0; py < 16; ++py)
        if (x.pixel(window, px, py) == 0xFFFFFF) return true;
    return false;
  }));

  struct probe {
    int x, y;
    std::uint32_t rgb;
  };
  const probe layers[] = {
      {160, 200, 0xFFFFFF},  // value axis
      {200, 335, 0x00AA00},  // domain line y = 0.5
      {220, 310, 0xAA00AA},  // stalk of node (2, 0)
      {232, 279, 0x0000AA},  // wireframe vertex (4, 4)
      {238, 320, 0xAA0000},  // from x = 1.3 on the x axis to the foot
      {175, 291, 0xFFFF55},  // circle around (173, 401 - 15 * 7.269767)
  };
  for (const probe& p : layers) {
    x.press_key(window);
    EXPECT_TRUE(pixel_becomes(p.x, p.y, p.rgb)) << p.x << "," << p.y << " is " << std::hex << x.pixel(window, p.x, p.y);
  }
  EXPECT_TRUE(session->still_running_after(100));
  x.press_key(window, "Return");
  EXPECT_EQ(session->wait_end(), 0);
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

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

TEST_F(PlometWindow, KeysFromTheTerminalCountAsWell) {
  for (int k = 0; k < 3; ++k) x.press_key(window);
  EXPECT_TRUE(pixel_becomes(220, 310, 0xAA00AA));
  session->type("abc");
  EXPECT_TRUE(pixel_becomes(175, 291, 0xFFFF55));
  session->type("d");
  EXPECT_EQ(session->wait_end(), 0);
}

TEST_F(PlometWindow, KeysTypedInAQuickBurstAllCount) {
  // Keys that arrive while a layer is being put on the screen must not wait for the next one.
  x.type_keys(window, {"a", "s", "d", "f", "g", "h", "j"}, 1);
  EXPECT_EQ(session->wait_end(2000), 0) << session->screen();
}

TEST_F(PlometWindow, ClosingTheWindowEndsTheProgramAtOnce) {
  for (int k = 0; k < 3; ++k) x.press_key(window);
  EXPECT_TRUE(pixel_becomes(220, 310, 0xAA00AA));
  const auto start = std::chrono::steady_clock::now();
  x.close(window);
  EXPECT_EQ(session->wait_end(2000), 0) << session->screen();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST_F(PlometWindow, DestroyingTheWindowFromOutsideEndsTheProgramAsClosingItDoes) {
  for (int k = 0; k < 3; ++k) x.press_key(window);
  EXPECT_TRUE(pixel_becomes(220, 310, 0xAA00AA));
  auto destroyed = harness::run("/usr/bin/xdotool", "", {"DISPLAY=" + x.name()},
                                {"windowclose", std::to_string(window)});
  ASSERT_EQ(destroyed.status, 0) << destroyed.err;
  EXPECT_EQ(session->wait_end(2000), 0) << session->screen();
  EXPECT_EQ(session->screen().find("X Error"), std::string::npos) << session->screen();
  EXPECT_EQ(session->screen().find("plomet:"), std::string::npos) << session->screen();
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST_F(PlometWindow, LosingTheDisplayEndsTheProgramWithAMessage) {
  x.press_key(window);
  EXPECT_TRUE(pixel_becomes(160, 200, 0xFFFFFF));
  x.kill_server();
  EXPECT_EQ(session->wait_end(2000), 1);
  EXPECT_TRUE(session->wait_for("plomet: lost the connection to the display", 500)) << session->screen();
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

}  // namespace
