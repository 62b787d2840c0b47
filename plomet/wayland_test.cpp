// plomet as a Wayland client of a private weston (inside a private Xvfb, whose screen shows
// what the compositor shows): the report and the layers appear, keys from the terminal and
// from the window count, the close button and the compositor going away end it properly.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <chrono>
#include <cstdint>
#include <optional>
#include <regex>
#include <span>
#include <utility>

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/harness/fake_compositor.h"
#include "testing/harness/process.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/scene_probes.h"
#include "testing/harness/texts.h"
#include "testing/harness/weston.h"
#include "testing/harness/window_keys.h"

namespace {

using harness::pty_session;

// weston's output in surface pixels: the window at scale 1 fits, with its title bar.
constexpr int output_w = 1024, output_h = 768;

std::vector<std::string> client_environment(const harness::weston& w, bool with_x) {
  // Leak checking is off for this run only, as in the X11 window tests: the display libraries
  // SDL loads leave allocations behind at exit.
  std::vector<std::string> env = {"LC_ALL=C", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0",
                                  with_x ? "DISPLAY=" + w.x().name() : "DISPLAY="};
  for (const std::string& e : w.client_environment()) env.push_back(e);
  return env;
}

// plomet in a terminal, its window on a private weston at `scale`, standard error kept
// apart in a file; set up to the first layer, with the picture's place on the screen found.
class WaylandSession {
 protected:
  void start(int scale_factor) {
    s = k = scale_factor;
    w = std::make_unique<harness::weston>(output_w * s, output_h * s, s);
    ASSERT_TRUE(w->ok()) << "weston did not start";
    errors = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/plomet-wayland-" +
             std::to_string(getpid()) + "-" + std::to_string(s) + ".err";
    session = std::make_unique<pty_session>("/bin/sh", std::vector<std::string>{"-c", "exec \"$0\" 2>\"$1\"", PLOMET, errors},
                                            client_environment(*w, false));
    ASSERT_TRUE(session->wait_for("x=")) << session->output();
    EXPECT_EQ(x().find("plomet"), 0u) << "a Wayland window, not one of the X server";
    session->type("1.3\r2.7\r");
    ASSERT_TRUE(session->wait_for("p=0.000203%")) << session->output();
    // The window appears at the first wait with the report's text on it.
    ASSERT_TRUE(eventually([&] {
      report = screen();
      return std::count(report.begin(), report.end(), 0xFFFFFFu) > 2000 * s * s;
    })) << "no report on the screen";
    press();
    ASSERT_TRUE(eventually([&] {
      origin = harness::find_axes(screen(), output_w * s, output_h * s, s);
      return origin.has_value();
    })) << "no axes on the screen";
  }
  ~WaylandSession() {
    if (!errors.empty()) std::remove(errors.c_str());
  }

  harness::x_server& x() { return w->x(); }
  std::vector<std::uint32_t> screen() { return x().pixels(0, 0, 0, output_w * s, output_h * s); }
  void press(const char* key = "space") { x().press_key(w->output(), key); }

  // Polls a condition for up to five seconds, keeping the terminal drained.
  template <class F>
  bool eventually(F condition) {
    return session->eventually(condition);
  }

  // The colour of a picture pixel on the screen.
  std::uint32_t pixel(int px, int py) {
    auto one = x().pixels(0, origin->first + px * k, origin->second + py * k, 1, 1);
    return one.empty() ? 0xFFFFFFFF : one[0];
  }
  bool pixel_becomes(int px, int py, std::uint32_t rgb) {
    return eventually([&] { return pixel(px, py) == rgb; });
  }
  // Waits until the picture, each of its pixels `scale` x `scale` on the screen, is found
  // where `found` says it belongs.
  template <class F>
  bool picture_moves(int scale, F found) {
    k = scale;
    return eventually([&] {
      origin = harness::find_axes(screen(), output_w * s, output_h * s, k);
      return origin && found(*origin);
    });
  }
  // What the program wrote on standard error.
  std::string error_output() const {
    std::ifstream in(errors);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  int s = 1;  // the output's scale
  int k = 1;  // output pixels per picture pixel, each way: s in a window of 640 x 480
  std::unique_ptr<harness::weston> w;
  std::string errors;
  std::unique_ptr<pty_session> session;
  std::vector<std::uint32_t> report;  // the screen while the report was shown
  std::optional<std::pair<int, int>> origin;
};

class PlometOnWayland : public WaylandSession, public testing::Test {
 protected:
  void SetUp() override { start(1); }
};

// The same at each scale of the output.
class PlometOnScaledWayland : public WaylandSession, public testing::TestWithParam<int> {
 protected:
  void SetUp() override { start(GetParam()); }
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

// Keys in the window and at the terminal, modifiers alone, keys held down, after the first
// layer: each counted as the table says.
class PlometOnWaylandKeys : public WaylandSession, public testing::TestWithParam<harness::key_case> {
 protected:
  void SetUp() override { start(1); }
};

TEST_P(PlometOnWaylandKeys, CountAsKeyPressesOfTheSceneAsATableSays) {
  const harness::key_case& c = GetParam();
  ASSERT_TRUE(harness::do_steps(c, x(), w->output(), *session));
  EXPECT_TRUE(harness::shows_layers(
      c, 1, [&](const harness::probe& p) { return pixel(p.x, p.y) == p.rgb; },
      [&](auto condition, int ms) { return session->eventually(condition, ms); }));
  session->type(std::string(static_cast<std::size_t>(6 - c.counted), 'k'));
  EXPECT_EQ(session->wait_end(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, PlometOnWaylandKeys, testing::ValuesIn(harness::key_cases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PlometOnWayland, AWaitCostsNothingWhileIdle) {
  // Settled (the last picture's replies in), then a second of nothing: polling every 10 ms
  // would wake it a hundred times.
  ASSERT_TRUE(session->settles()) << "it never stops waking";
  EXPECT_LE(session->wake_ups_over(1000), 5) << "woken while nothing happened";
  press();
  EXPECT_TRUE(pixel_becomes(200, 335, 0x00AA00)) << "and the next key is still seen";
}

TEST_F(PlometOnWayland, TheCloseButtonEndsTheProgramAtOnce) {
  // The decoration's close button: the rightmost of the title bar above the picture.
  const auto start = std::chrono::steady_clock::now();
  x().click(origin->first + 640 - 16, origin->second - 12);
  EXPECT_EQ(session->wait_end(2000), 0) << session->output();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

TEST_F(PlometOnWayland, LosingTheCompositorEndsTheProgramWithAMessage) {
  w->kill_compositor();
  EXPECT_EQ(session->wait_end(2000), 1);
  EXPECT_NE(error_output().find("plomet: lost the connection to the display (the Wayland compositor went away)\n"),
            std::string::npos)
      << error_output();
  EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
}

// Fullscreen from a normal window and back, maximised, fullscreen from there and back: the
// compositor takes every size the window gives (it ends a client whose size does not match
// the state), fullscreen shows the picture in the middle of the output at the largest whole
// scale, and nothing is said on standard error.
TEST_P(PlometOnScaledWayland, SurvivesEveryWindowStateWithThePictureCentredInFullscreen) {
  const std::pair<int, int> normal = *origin;
  const int W = output_w * s, H = output_h * s;
  const int full = std::min(W / 640, H / 480);  // output pixels per picture pixel, fullscreen
  const std::pair<int, int> centred{(W - 640 * full) / 2, (H - 480 * full) / 2};
  auto at = [](std::pair<int, int> where) { return [where](std::pair<int, int> o) { return o == where; }; };

  w->shell_binding("f");
  EXPECT_TRUE(picture_moves(full, at(centred))) << "fullscreen from a normal window";
  w->shell_binding("f");
  EXPECT_TRUE(picture_moves(s, at(normal))) << "a normal window again";
  w->shell_binding("m");
  // Maximised: across the output, below the title bar; the scale is that of fullscreen
  // here, whose output is only the title bar taller.
  const int maximised_scale = std::min(W / 640, (H - 48 * s) / 480);
  ASSERT_TRUE(picture_moves(maximised_scale, [&](std::pair<int, int> o) {
    return o.first == (W - 640 * maximised_scale) / 2 && o.second > (H - 480 * maximised_scale) / 2;
  })) << "maximised";
  const std::pair<int, int> maximised = *origin;
  w->shell_binding("f");
  EXPECT_TRUE(picture_moves(full, at(centred))) << "fullscreen from maximised";
  w->shell_binding("f");
  EXPECT_TRUE(picture_moves(maximised_scale, at(maximised))) << "maximised again";

  // The shell's keys were not the program's: the next key draws the next layer.
  for (const harness::probe& p : std::span(harness::layer_probes).subspan(1)) {
    press();
    EXPECT_TRUE(pixel_becomes(p.x, p.y, p.rgb)) << p.x << "," << p.y << " is " << std::hex << pixel(p.x, p.y);
  }
  press("Return");
  EXPECT_EQ(session->wait_end(), 0) << session->output();
  EXPECT_EQ(error_output(), "");
}

// Each picture pixel is s x s output pixels, drawn as such and not stretched by the
// compositor: across the value axis, black, then s columns of white, then black.
TEST_P(PlometOnScaledWayland, DrawsALineOnePicturePixelWideAsSharpAsTheScale) {
  const int from = 157, to = 164;  // picture columns around the value axis at 160
  std::vector<std::uint32_t> expected;
  for (int px = from; px < to; ++px) expected.insert(expected.end(), static_cast<std::size_t>(s), px == 160 ? 0xFFFFFFu : 0u);
  EXPECT_EQ(x().pixels(0, origin->first + from * s, origin->second + 200 * s, (to - from) * s, 1), expected);
}

INSTANTIATE_TEST_SUITE_P(Scales, PlometOnScaledWayland, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& i) { return "Scale" + std::to_string(i.param); });

// Killed while the program reads the point, the compositor is found gone at the first key
// wait, as a lost X server is: the message and status 1, without a busy wait on the socket.
TEST(PlometOnWaylandBeforeThePoint, LosingTheCompositorEndsTheProgramWithAMessage) {
  harness::weston w{output_w, output_h};
  ASSERT_TRUE(w.ok()) << "weston did not start";
  pty_session session(PLOMET, {}, client_environment(w, false));
  ASSERT_TRUE(session.wait_for("x=")) << session.output();
  w.kill_compositor();
  session.type("1.3\r2.7\r");
  EXPECT_EQ(session.wait_end(2000), 1) << session.output();
  EXPECT_TRUE(session.wait_for("plomet: lost the connection to the display (the Wayland compositor went away)", 500))
      << session.output();
}

// A socket where the compositor should be, and something else there: the program neither
// crashes nor hangs, but says what it found in the graphics error's form, within the bounded
// wait for an answer, and ends with status 1 after the key.
struct not_a_compositor {
  harness::fake_compositor::kind kind;
  const char* detail;  // after "cannot open the Wayland display "wayland-fake": "
};

class PlometAtASocketThatIsNotACompositor : public testing::TestWithParam<not_a_compositor> {};

std::string kind_name(const testing::TestParamInfo<not_a_compositor>& info) {
  constexpr const char* names[] = {"Closes", "Silent", "Text", "Malformed", "Refuses"};
  return names[static_cast<int>(info.param.kind)];
}

TEST_P(PlometAtASocketThatIsNotACompositor, SaysSoAndEnds) {
  harness::fake_compositor fake(GetParam().kind);
  ASSERT_TRUE(fake.ok());
  std::vector<std::string> env = {"LC_ALL=C", "DISPLAY=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"};
  for (const std::string& e : fake.client_environment()) env.push_back(e);
  const auto start = std::chrono::steady_clock::now();
  // timeout(1) ends a program that hangs, so that the test fails instead of hanging too.
  const harness::outcome o = harness::run("/usr/bin/timeout", "k", env, {"10", PLOMET});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(o.status, 1) << o.err;
  // The number of the object the compositor refused is the client's own business.
  EXPECT_EQ(std::regex_replace(o.out, std::regex("@[0-9]+:"), "@N:"), std::string("Graphics error: cannot open the Wayland display \"wayland-fake\": ") + GetParam().detail +
                       " " + harness::way_out + "\nPress any key to halt:");
  EXPECT_EQ(o.err, "");
  EXPECT_LT(took, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlometAtASocketThatIsNotACompositor,
    testing::Values(
        not_a_compositor{harness::fake_compositor::kind::closes,
                         "the connection was closed before any answer: is a Wayland compositor running there?"},
        not_a_compositor{harness::fake_compositor::kind::silent,
                         "no answer within 3 seconds: is a Wayland compositor running there?"},
        not_a_compositor{harness::fake_compositor::kind::text,
                         "no answer within 3 seconds: is a Wayland compositor running there?"},
        not_a_compositor{harness::fake_compositor::kind::malformed,
                         "what answers there does not speak the Wayland protocol: is a Wayland compositor running there?"},
        not_a_compositor{harness::fake_compositor::kind::refuses,
                         "the Wayland compositor ended the connection for a protocol error: wl_compositor@N: error 7: "
                         "this compositor makes no surfaces"}),
    kind_name);

// A compositor that tells a new toplevel the bounds to fit (the output less its top bar) only
// through xdg_wm_base of version 4, while libdecor binds its own at version 2 for the toplevel
// it makes: the window is sized for the bounds all the same, with libdecor's title bar round
// it, at the largest whole scale that fits there; so the compositor does not find it almost
// as large as the desktop and maximise it. Whatever else the program made to be told the
// bounds never shows. The compositor keeps the minimum size in the surface's terms, as GNOME's
// does, which makes a minimum that comes with the first buffer too tall by the title bar: the
// window still opens at the picture's size, and its minimum is the framed picture.
TEST(PlometOnADesktopWithATopBar, SizesTheWindowForTheBoundsAndIsNotMaximised) {
  using harness::fake_compositor;
  fake_compositor desktop(fake_compositor::kind::desktop);
  ASSERT_TRUE(desktop.ok());
  std::vector<std::string> env = {"LC_ALL=C", "DISPLAY=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"};
  for (const std::string& e : desktop.client_environment()) env.push_back(e);
  pty_session session(PLOMET, {}, env);
  ASSERT_TRUE(session.wait_for("x=")) << session.output();
  session.type("1.3\r2.7\r");
  ASSERT_TRUE(session.wait_for("p=0.000203%")) << session.output();

  std::vector<std::string> toplevels;
  std::string shown;
  ASSERT_TRUE(session.eventually([&] {
    toplevels = desktop.toplevels();
    const auto it = std::find_if(toplevels.begin(), toplevels.end(),
                                 [](const std::string& t) { return t.find("buffer") != std::string::npos; });
    shown = it == toplevels.end() ? "" : *it;
    return !shown.empty();
  })) << "no window shown";
  session.settles();
  toplevels = desktop.toplevels();
  int version = 0, bw = 0, bh = 0, ww = 0, wh = 0, mw = 0, mh = 0;
  char state[16] = {};
  const auto shown_ones = std::count_if(toplevels.begin(), toplevels.end(), [&](const std::string& t) {
    return std::sscanf(t.c_str(), "version %d, buffer %dx%d, window %dx%d, %15[a-z], minimum %dx%d", &version, &bw,
                       &bh, &ww, &wh, state, &mw, &mh) == 8;
  });
  ASSERT_EQ(shown_ones, 1) << testing::PrintToString(toplevels);
  EXPECT_STREQ(state, "floating") << testing::PrintToString(toplevels);
  // The window's geometry is the picture and the title bar above it; that fits the bounds at
  // the picture's scale, and would not at the next.
  const int title = wh - bh, scale = bw / 640;
  EXPECT_EQ(ww, bw);
  EXPECT_EQ(bw, 640 * scale);
  EXPECT_EQ(bh, 480 * scale);
  EXPECT_LE(wh, fake_compositor::bounds_height);
  EXPECT_GT(480 * (scale + 1) + title, fake_compositor::bounds_height) << "room for scale " << scale + 1;
  EXPECT_EQ(mw, 640);
  EXPECT_EQ(mh, 480 + title);
  for (int k = 0; k < 7; ++k) {
    ASSERT_TRUE(session.wait_key_mode()) << session.output();
    session.type("q");
  }
  EXPECT_EQ(session.wait_end(), 0) << session.output();
}

// Without XDG_RUNTIME_DIR libwayland cannot find the socket, and would say only that the
// variable is invalid, on standard error: the message names it instead, and nothing else is
// said.
TEST(PlometWithoutARuntimeFolder, NamesTheVariable) {
  const harness::outcome o = harness::run("/usr/bin/env", "k", {"LC_ALL=C", "DISPLAY=", "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=wayland-1"},
                                          {"-u", "XDG_RUNTIME_DIR", PLOMET});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "Graphics error: cannot open the Wayland display \"wayland-1\": its socket is looked for in the folder "
            "XDG_RUNTIME_DIR names, and XDG_RUNTIME_DIR is not set " + harness::way_out +
                "\nPress any key to halt:");
  EXPECT_EQ(o.err, "");
}

TEST(PlometWithBothDisplays, UsesTheXServer) {
  harness::weston w{output_w, output_h};
  ASSERT_TRUE(w.ok()) << "weston did not start";
  pty_session session(PLOMET, {}, client_environment(w, true));
  ASSERT_TRUE(session.wait_for("x=")) << session.output();
  const Window window = w.x().find("plomet");
  EXPECT_NE(window, 0u) << "the window is the X server's";
  session.type("1.3\r2.7\r");
  ASSERT_TRUE(session.wait_for("p=0.000203%")) << session.output();
  for (int k = 0; k < 7; ++k) {
    ASSERT_TRUE(session.wait_key_mode()) << session.output();
    session.type("q");
    session.still_running_after(30);
  }
  EXPECT_EQ(session.wait_end(), 0);
}

}  // namespace
