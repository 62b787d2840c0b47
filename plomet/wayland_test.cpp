// plomet as a Wayland client of a private weston (inside a private Xvfb, whose screen shows
// what the compositor shows): the report and the layers appear, keys from the terminal and
// from the window count, the close button and the compositor going away end it properly.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include <gtest/gtest.h>

#include "testing/pty_session.h"
#include "testing/scene_probes.h"
#include "testing/weston.h"

namespace {

using harness::pty_session;

constexpr int output_w = 1024, output_h = 768;  // weston's output: the window at scale 1

std::vector<std::string> client_environment(const harness::weston& w, bool with_x) {
  // Leak checking is off for this run only, as in the X11 window tests: the display libraries
  // SDL loads leave allocations behind at exit.
  std::vector<std::string> env = {"LC_ALL=C", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0",
                                  with_x ? "DISPLAY=" + w.x().name() : "DISPLAY="};
  for (const std::string& e : w.client_environment()) env.push_back(e);
  return env;
}

// The top left of the picture on the screen, found by the first layer: the value axis and
// the x axis white, black beside them.
std::optional<std::pair<int, int>> find_axes(const std::vector<std::uint32_t>& screen) {
  auto at = [&](int x, int y) { return screen[static_cast<std::size_t>(y * output_w + x)]; };
  for (int oy = 0; oy + 480 <= output_h; ++oy)
    for (int ox = 0; ox + 640 <= output_w; ++ox) {
      bool axes = at(ox + 160, oy) == 0xFFFFFF && at(ox + 160, oy + 100) == 0xFFFFFF &&
                  at(ox + 400, oy + 320) == 0xFFFFFF && at(ox + 639, oy + 320) == 0xFFFFFF;
      bool beside = at(ox, oy) == 0 && at(ox + 161, oy + 100) == 0 && at(ox + 639, oy) == 0 &&
                    at(ox + 639, oy + 479) == 0 && at(ox + 400, oy + 321) == 0;
      if (axes && beside) return std::pair{ox, oy};
    }
  return std::nullopt;
}

class PlometOnWayland : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << "weston did not start";
    session = std::make_unique<pty_session>(PLOMET, std::vector<std::string>{},
                                            client_environment(w, false));
    ASSERT_TRUE(session->wait_for("x=")) << session->screen();
    EXPECT_EQ(x().find("plomet"), 0u) << "a Wayland window, not one of the X server";
    session->type("1.3\r2.7\r");
    ASSERT_TRUE(session->wait_for("p=0.000203%")) << session->screen();
    // The window appears at the first wait with the report's text on it.
    ASSERT_TRUE(eventually([&] {
      report = screen();
      return std::count(report.begin(), report.end(), 0xFFFFFFu) > 2000;
    })) << "no report on the screen";
    press();
    ASSERT_TRUE(eventually([&] {
      origin = find_axes(screen());
      return origin.has_value();
    })) << "no axes on the screen";
  }

  harness::x_server& x() { return w.x(); }
  std::vector<std::uint32_t> screen() { return x().pixels(0, 0, 0, output_w, output_h); }
  void press(const char* key = "space") { x().press_key(w.output(), key); }

  // Polls a condition for up to five seconds, keeping the terminal drained.
  template <class F>
  bool eventually(F condition) {
    for (int i = 0; i < 500; ++i) {
      if (condition()) return true;
      session->still_running_after(10);
    }
    return false;
  }

  // The colour of a picture pixel on the screen.
  std::uint32_t pixel(int px, int py) {
    auto one = x().pixels(0, origin->first + px, origin->second + py, 1, 1);
    return one.empty() ? 0xFFFFFFFF : one[0];
  }
  bool pixel_becomes(int px, int py, std::uint32_t rgb) {
    return eventually([&] { return pixel(px, py) == rgb; });
  }

  harness::weston w{output_w, output_h};
  std::unique_ptr<pty_session> session;
  std::vector<std::uint32_t> report;  // the screen while the report was shown
  std::optional<std::pair<int, int>> origin;
};

TEST_F(PlometOnWayland, ShowsTheReportThenOneLayerPerKeyPressInTheWindow) {
  // The report where the picture is now: text in the first rows, nothing near the bottom.
  auto [ox, oy] = *origin;
  int text = 0, below = 0;
  for (int py = 0; py < 480; ++py)
    for (int px = 0; px < 640; ++px) {
      const std::uint32_t c = report[static_cast<std::size_t>((oy + py) * output_w + ox + px)];
      if (py < 16) text += c == 0xFFFFFF;
      if (py >= 300) below += c != 0;
    }
  EXPECT_GT(text, 50);
  EXPECT_EQ(below, 0);

  for (const harness::probe& p : std::span(harness::layer_probes).subspan(1)) {
    press();
    EXPECT_TRUE(pixel_becomes(p.x, p.y, p.rgb)) << p.x << "," << p.y << " is " << std::hex << pixel(p.x, p.y);
  }
  EXPECT_TRUE(session->still_running_after(100));
  press("Return");
  EXPECT_EQ(session->wait_end(), 0);
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST_F(PlometOnWayland, KeysFromTheTerminalCountAsWell) {
  press();
  press();
  EXPECT_TRUE(pixel_becomes(220, 310, 0xAA00AA));
  session->type("abc");
  EXPECT_TRUE(pixel_becomes(175, 291, 0xFFFF55));
  session->type("d");
  EXPECT_EQ(session->wait_end(), 0);
}

TEST_F(PlometOnWayland, AWaitCostsNothingWhileIdle) {
  // Settled (the last picture's replies in), then a second of nothing: polling every 10 ms
  // would wake it a hundred times.
  ASSERT_TRUE(session->still_running_after(300));
  EXPECT_LE(session->wake_ups_over(1000), 5) << "woken while nothing happened";
  press();
  EXPECT_TRUE(pixel_becomes(200, 335, 0x00AA00)) << "and the next key is still seen";
}

TEST_F(PlometOnWayland, TheCloseButtonEndsTheProgramAtOnce) {
  // The decoration's close button: the rightmost of the title bar above the picture.
  const auto start = std::chrono::steady_clock::now();
  x().click(origin->first + 640 - 16, origin->second - 12);
  EXPECT_EQ(session->wait_end(2000), 0) << session->screen();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST_F(PlometOnWayland, LosingTheCompositorEndsTheProgramWithAMessage) {
  w.kill_compositor();
  EXPECT_EQ(session->wait_end(2000), 1);
  EXPECT_TRUE(session->wait_for("plomet: lost the connection to the display (the Wayland compositor went away)", 500))
      << session->screen();
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST(PlometWithBothDisplays, UsesTheXServer) {
  harness::weston w{output_w, output_h};
  ASSERT_TRUE(w.ok()) << "weston did not start";
  pty_session session(PLOMET, {}, client_environment(w, true));
  ASSERT_TRUE(session.wait_for("x=")) << session.screen();
  const Window window = w.x().find("plomet");
  EXPECT_NE(window, 0u) << "the window is the X server's";
  session.type("1.3\r2.7\r");
  ASSERT_TRUE(session.wait_for("p=0.000203%")) << session.screen();
  for (int k = 0; k < 7; ++k) {
    ASSERT_TRUE(session.wait_key_mode()) << session.screen();
    session.type("q");
    session.still_running_after(30);
  }
  EXPECT_EQ(session.wait_end(), 0);
}

}  // namespace
