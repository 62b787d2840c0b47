// X errors on a private X server: a protocol error that is not about a destroyed window ends
// the program with one line and status no_graphics, never with Xlib's dump.
#include "x11.h"

#include <cstdlib>

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>

#include "console/process.h"
#include "graphics/surface.h"
#include "graphics/window.h"
#include "testing/x_server.h"

namespace {

TEST(X11Errors, AnyOtherProtocolErrorEndsTheProgramWithOneLine) {
  harness::x_server x(800, 600);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  static graphics::surface picture;
  EXPECT_EXIT(
      {
        setenv("DISPLAY", x.name().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("WAYLAND_DISPLAY");
        console::take_charge("plomet");
        graphics::x11::handle_errors();
        if (graphics::open_window(picture).failure != graphics::open_failure::none) std::_Exit(10);
        // A request the server refuses, on a connection of the same process: the handlers
        // serve every connection.
        Display* d = XOpenDisplay(x.name().c_str());
        XMapWindow(d, 0x3fffff);  // a window that does not exist
        XSync(d, False);
        std::_Exit(11);
      },
      testing::ExitedWithCode(console::exit_status::no_graphics),
      "^plomet: the display reported an error: BadWindow \\(invalid Window parameter\\) "
      "\\(request 8\\.0, resource 0x3fffff\\)\n$");
}

}  // namespace
