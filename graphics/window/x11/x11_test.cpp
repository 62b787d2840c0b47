// X errors on a private X server: a protocol error that is neither about the window nor SDL's
// is kept for the next wait to report, one that comes while SDL has a handler of its own in
// place (and passes it on) is left to SDL; and the screen that a display name names.
#include "connection.h"

#include <cstdlib>

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>

#include "graphics/picture/surface.h"
#include "graphics/window/window.h"
#include "testing/harness/x_server.h"

namespace {

[[noreturn]] void lost(const char*) { std::_Exit(12); }

class X11Errors : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    setenv("DISPLAY", x.name().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    auto display = graphics::find_display();
    ASSERT_TRUE(display) << display.reason();
    auto opened = graphics::open_display(display.value(), lost, [](std::string_view value) { return std::string(value); });
    ASSERT_TRUE(opened) << opened.reason();
    auto window = graphics::open_window(picture);
    ASSERT_TRUE(window) << window.reason();
    other = XOpenDisplay(x.name().c_str());
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override {
    if (other) XCloseDisplay(other);
    graphics::close_window();
  }

  // A request the server refuses, on a connection of the same process: the handlers serve
  // every connection.
  void map_a_window_that_does_not_exist() {
    XMapWindow(other, 0x3fffff);
    XSync(other, False);
  }

  harness::x_server x{800, 600};
  graphics::surface picture{};
  Display* other = nullptr;
};

TEST_F(X11Errors, AnyOtherProtocolErrorIsReportedByTheNextWaitInOneLine) {
  map_a_window_that_does_not_exist();
  EXPECT_EQ(graphics::take_events(), support::key_news::lost);
  EXPECT_STREQ(graphics::lost_message(),
               "the display reported an error: BadWindow (invalid Window parameter) (request 8.0, resource 0x3fffff)");
}

// As SDL guards a request that may fail: its handler takes the error it expects and passes
// any other on to the one it replaced.
XErrorHandler replaced = nullptr;
int taken = 0;
int guard(Display* d, XErrorEvent* e) {
  if (e->error_code == BadAccess) return ++taken, 0;
  return replaced(d, e);
}

TEST_F(X11Errors, AnErrorThatComesUnderAHandlerOfSDLIsLeftToSDL) {
  replaced = XSetErrorHandler(guard);
  map_a_window_that_does_not_exist();
  XSetErrorHandler(replaced);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(graphics::take_events(), support::key_news::nothing);
  EXPECT_EQ(graphics::x11::error(), "");
  // Once the guard is gone, the next error is the program's again.
  map_a_window_that_does_not_exist();
  EXPECT_EQ(graphics::take_events(), support::key_news::lost);
}

TEST(X11DisplayName, NamesTheScreenAfterThePoint) {
  const struct {
    const char* name;
    int screen;
  } cases[] = {{":0", 0},        {":3.1", 1},       {"localhost:10.2", 2}, {"unix:0", 0},
               {"host::0.1", 1}, {"[::1]:4.3", 3},  {"", 0},               {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(graphics::x11::named_screen(c.name), c.screen) << (c.name ? c.name : "null");
}

}  // namespace
