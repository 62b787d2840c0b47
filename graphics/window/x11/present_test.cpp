// The picture presented in a window of a private X server: through shared memory where the
// server offers it, in requests where it does not or once it refuses a put, and either way
// drawing only what changed into exactly the pixels of the whole frame; a server that reads
// nothing never holds a present up.
#include "present.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "connection.h"
#include "graphics/window/changes.h"
#include "shared_image.h"
#include "graphics/picture/raster.h"
#include "graphics/window/compose.h"
#include "testing/harness/x_server.h"

namespace {

using graphics::box;
using graphics::x11::carrier;

[[noreturn]] void lost(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::_Exit(12);
}

// The whole frame as a target of w x h pixels shows it: composed anew into memory.
class frame {
 public:
  frame(const graphics::surface& picture, int w, int h) : pixels_(static_cast<std::size_t>(w * h)) {
    graphics::rows_in_memory rows(pixels_.data(), static_cast<std::size_t>(w));
    graphics::composer c;
    c.compose(picture, graphics::whole_picture, w, h, {0, 0, w, h}, rows);
  }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

 private:
  std::vector<std::uint32_t> pixels_;
};

// One box, as the parts presented.
std::span<const box> one(const box& b) { return {&b, 1}; }

// The sizes a window has: the picture's, twice it, a window the picture fits once with black
// round it, and one smaller than the picture.
const struct size {
  const char* what;
  int w, h;
} sizes[] = {{"640x480", 640, 480}, {"1280x960", 1280, 960}, {"1000x700", 1000, 700}, {"500x300", 500, 300}};

// A window of its own on a private server, at the top left of the screen, mapped, with what
// presents the picture in it.
class PresentedWindow : public testing::Test {
 protected:
  explicit PresentedWindow(bool shared_memory = true) : x(2000, 1500, 24, {.shared_memory = shared_memory}) {}

  void SetUp() override {
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    graphics::x11::handle_errors(lost);
    display = XOpenDisplay(x.name().c_str());
    ASSERT_NE(display, nullptr);
    picture = std::make_unique<graphics::surface>();
    graphics::fill(*picture, 0);
  }

  void TearDown() override {
    pictures.reset();
    if (display) XCloseDisplay(display);
  }

  void open(int w, int h) {
    pictures.reset();
    if (window) XDestroyWindow(display, window);
    width = w;
    height = h;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 0, 0, 0xFFFFFF);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent e;
    do XWindowEvent(display, window, StructureNotifyMask, &e);
    while (e.type != MapNotify);
    graphics::x11::watch_window(display, window);
    pictures = std::make_unique<graphics::x11::presenter>(display, window);
  }

  // What the window shows, once the server has dealt with everything sent.
  std::vector<std::uint32_t> shown() {
    XSync(display, False);
    return x.pixels(window, 0, 0, width, height);
  }

  // Presents again, with nothing changed, until nothing is left behind: the server has read
  // all it was sent, and said so.
  void catch_up() {
    for (int i = 0; i < 1000; ++i) {
      XSync(display, False);
      if (!pictures->behind()) return;
      pictures->present(*picture, {});
    }
    FAIL() << "still behind";
  }

  // Steps of lines and circles, as a scene's layers are, some reaching off the picture.
  void step(int k) {
    struct shape {
      int x1, y1, x2, y2;  // a line; a circle at (x1, y1) of radius x2 where y2 < 0
      std::uint8_t colour;
    };
    static const shape shapes[] = {
        {160, 0, 160, 320, 15}, {160, 320, 640, 320, 15}, {148, 335, 418, 335, 2}, {-50, 400, 700, 390, 2},
        {220, 320, 220, 300, 5}, {232, 279, 262, 281, 1}, {175, 291, 2, -1, 14},   {639, 0, 639, 479, 9},
    };
    const shape& s = shapes[k % std::size(shapes)];
    changed = s.y2 < 0 ? graphics::draw_circle(*picture, s.x1, s.y1, s.x2, s.colour)
                       : graphics::draw_line(*picture, s.x1, s.y1, s.x2, s.y2, s.colour);
  }
  static constexpr int steps = 8;

  // Every step presented by the tiles it changed leaves the pixels of the whole frame.
  void expect_every_step_whole(const char* how) {
    for (const size& s : sizes) {
      open(s.w, s.h);
      graphics::fill(*picture, 0);
      pictures->present(*picture, one(graphics::whole_picture));
      graphics::picture_changes changes;
      changes.take(*picture);
      for (int k = 0; k < steps; ++k) {
        step(k);
        changes.may_have_changed(changed);
        pictures->present(*picture, changes.take(*picture));
        catch_up();
        const frame expected(*picture, s.w, s.h);
        ASSERT_EQ(shown(), expected.pixels()) << how << ", " << s.what << ", after step " << k;
      }
    }
  }

  // A stopped server reads nothing: presents return at once however much is sent, and so do the
  // small requests of others on the connection between them (a title, as the key waits set
  // one), which Xlib flushes only into a socket that it may write to; the newest picture is
  // kept, and it is all there once the server goes on.
  void expect_a_stopped_server_holds_nothing_up() {
    open(1280, 960);
    pictures->present(*picture, one(graphics::whole_picture));
    catch_up();
    x.stop_server();
    const auto started = std::chrono::steady_clock::now();
    for (int k = 0; k < steps; ++k) {
      graphics::fill(*picture, static_cast<std::uint8_t>(k + 1));  // every pixel changes
      step(k);
      pictures->present(*picture, one(graphics::whole_picture));
      XStoreName(display, window, ("step " + std::to_string(k)).c_str());
      XFlush(display);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const bool behind = pictures->behind();
    x.resume_server();
    EXPECT_LT(seconds, 1.0) << "a present waited for the stopped server";
    EXPECT_TRUE(behind) << "eight whole frames fit in the socket";
    catch_up();
    EXPECT_EQ(shown(), frame(*picture, 1280, 960).pixels());
  }

  harness::x_server x;
  Display* display = nullptr;
  Window window = 0;
  int width = 0, height = 0;
  std::unique_ptr<graphics::surface> picture;
  std::unique_ptr<graphics::x11::presenter> pictures;
  box changed;
};


class PresentedWindowWithoutSharedMemory : public PresentedWindow {
 protected:
  PresentedWindowWithoutSharedMemory() : PresentedWindow(false) {}
};

TEST_F(PresentedWindow, GoesThroughSharedMemoryOnALocalServer) {
  open(640, 480);
  pictures->present(*picture, one(graphics::whole_picture));
  EXPECT_EQ(pictures->carried_by(), carrier::shared_memory);
  EXPECT_NE(pictures->shared_segment(), 0u);
  EXPECT_TRUE(x.maps_shared_memory());
}

TEST_F(PresentedWindow, ThroughSharedMemoryDrawsOnlyWhatChangedIntoTheWholeFrame) {
  expect_every_step_whole("shared memory");
  EXPECT_EQ(pictures->carried_by(), carrier::shared_memory);
}

TEST_F(PresentedWindowWithoutSharedMemory, SendsRequestsAndDrawsOnlyWhatChangedIntoTheWholeFrame) {
  expect_every_step_whole("requests");
  EXPECT_EQ(pictures->carried_by(), carrier::requests);
  EXPECT_FALSE(x.maps_shared_memory());
  EXPECT_EQ(graphics::x11::error(), "");
}

// The server takes the segment, then refuses a put (the segment no longer known to it): the
// picture goes again, whole, in requests, and the refusal reaches nobody.
TEST_F(PresentedWindow, APutRefusedLaterHasThePictureSentAgainInRequests) {
  open(1280, 960);
  step(0);
  pictures->present(*picture, one(graphics::whole_picture));
  ASSERT_EQ(pictures->carried_by(), carrier::shared_memory);
  XShmSegmentInfo gone{};
  gone.shmseg = pictures->shared_segment();
  XShmDetach(display, &gone);
  XSync(display, False);
  step(1);
  pictures->present(*picture, one(changed));  // refused: the error comes in with the sync below
  XSync(display, False);
  EXPECT_TRUE(pictures->behind());
  catch_up();
  EXPECT_EQ(pictures->carried_by(), carrier::requests);
  const frame expected(*picture, 1280, 960);
  EXPECT_EQ(shown(), expected.pixels());
  EXPECT_EQ(graphics::x11::error(), "");
  // And so on from then on.
  step(2);
  pictures->present(*picture, one(changed));
  catch_up();
  EXPECT_EQ(shown(), frame(*picture, 1280, 960).pixels());
}

TEST_F(PresentedWindow, AStoppedServerHoldsNoPresentUp) { expect_a_stopped_server_holds_nothing_up(); }

TEST_F(PresentedWindowWithoutSharedMemory, AStoppedServerHoldsNoPresentUp) {
  expect_a_stopped_server_holds_nothing_up();
}

TEST(X11LocalDisplay, IsOneWithoutAHostName) {
  const struct {
    const char* name;
    bool local;
  } cases[] = {{":0", true},           {":3.1", true},         {"unix:0", true},   {"localhost:10.0", false},
               {"127.0.0.1:5", false}, {"host.example:0", false}, {"", false},   {nullptr, false}};
  for (const auto& c : cases) EXPECT_EQ(graphics::x11::local_display(c.name), c.local) << (c.name ? c.name : "null");
}

}  // namespace
