// plomet's window on weston's desktop as a person has it: the desktop shell's panel along the
// top of the output, X programs shown through Xwayland in frames of weston's window manager.
// The framed window lies inside the output, clear of the panel, at the largest whole scale at
// which it fits; a window smaller than the picture shows all of it, scaled down. What weston
// shows is read from the X screen its output is on.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/harness/pty_session.h"
#include "testing/harness/scene_probes.h"
#include "testing/harness/weston.h"

namespace {

using harness::pty_session;

// The decorations round the window, as they are drawn (measured on the screen, and so in the
// sources of each): libdecor's cairo plugin puts a title bar of 24 rows above the window and
// nothing else round it; weston's X window manager a title bar of 27 rows (its top border
// included) and borders of 6.
struct decorations {
  int top, side;
};
constexpr decorations libdecor_frame{24, 0}, weston_x_frame{27, 6};

// plomet on a private weston, as a Wayland client or as an X program under weston's Xwayland,
// taken to its first layer (the axes).
struct plomet_on_weston {
  plomet_on_weston(int width, int height, harness::weston::options o) : w(width), h(height) { start(o); }

  void start(harness::weston::options o) {
    desktop = std::make_unique<harness::weston>(w, h, o);
    ASSERT_TRUE(desktop->ok()) << "weston did not start";
    std::vector<std::string> env = {"LC_ALL=C", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"};
    if (o.xwayland) {
      env.insert(env.end(), {"DISPLAY=" + desktop->xwayland_display(), "WAYLAND_DISPLAY="});
    } else {
      env.push_back("DISPLAY=");
      for (const std::string& e : desktop->client_environment()) env.push_back(e);
    }
    session = std::make_unique<pty_session>(PLOMET, std::vector<std::string>{}, env);
    ASSERT_TRUE(session->wait_for("x=", 10000)) << session->output();
    session->type("1.3\r2.7\r");
    ASSERT_TRUE(session->wait_for("p=0.000203%")) << session->output();
    // The window shows at the first wait; a key then draws the axes.
    ASSERT_TRUE(session->eventually([&] {
      const std::vector<std::uint32_t> s = screen();
      return std::count(s.begin(), s.end(), 0u) > 50000;
    })) << "no window on the screen";
    ASSERT_TRUE(session->settles()) << "it never stops waking";  // settled where it goes, at its size
    desktop->x().press_key(desktop->output(), "space");
  }

  // weston's output as the screen shows it.
  std::vector<std::uint32_t> screen() { return desktop->x().pixels(0, 0, 0, w, h); }

  // Where the picture shows whole on the output, and at which scale (the largest at which it is
  // found: a picture of the axes' shape at a smaller scale lies inside a larger one).
  struct found {
    int scale, x, y;
  };
  std::optional<found> picture() {
    std::optional<found> f;
    session->eventually([&] {
      const std::vector<std::uint32_t> s = screen();
      for (int k = std::min(w / 640, h / 480); k >= 1 && !f; --k)
        if (const auto at = harness::find_axes(s, w, h, k)) f = found{k, at->first, at->second};
      return f.has_value();
    });
    return f;
  }

  // The window's inside on the output: the rows and columns with many black pixels, and what
  // lies between them. Only the window is black in bulk on this desktop; a few black pixels
  // elsewhere (the pointer, drawn into the output where no cursor theme is installed, or the
  // title's letters) do not count.
  harness::area inside() {
    const std::vector<std::uint32_t> s = screen();
    std::vector<int> in_row(static_cast<std::size_t>(h)), in_column(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (s[static_cast<std::size_t>(y * w + x)] == 0) {
          ++in_row[static_cast<std::size_t>(y)];
          ++in_column[static_cast<std::size_t>(x)];
        }
    constexpr int many = 48;  // more than a pointer or a line of text has, fewer than the window's
    auto span = [](const std::vector<int>& counts) {
      int first = -1, last = -1;
      for (int i = 0; i < static_cast<int>(counts.size()); ++i)
        if (counts[static_cast<std::size_t>(i)] >= many) {
          if (first < 0) first = i;
          last = i;
        }
      return std::pair{first, last};
    };
    const auto [top, bottom] = span(in_row);
    const auto [left, right] = span(in_column);
    return top < 0 || left < 0 ? harness::area{} : harness::area{left, top, right - left + 1, bottom - top + 1};
  }

  // "" when the whole picture shows in the part `a` of the output, as whole_picture_shows says.
  std::string whole_picture_in(harness::area a) {
    return harness::whole_picture_shows(desktop->x().pixels(0, a.x, a.y, a.width, a.height), a.width, a.height);
  }

  int w, h;
  std::unique_ptr<harness::weston> desktop;
  std::unique_ptr<pty_session> session;
};

// ---- the framed window on the desktop ------------------------------------------------------

struct desktop_case {
  const char* name;
  int width, height;  // weston's output
  bool xwayland;      // an X program under Xwayland, else a Wayland client
  decorations frame;
  int scale;          // the largest whole scale whose framed window fits (worked out below)
  // False where weston's own placement puts the title bar under its panel (see the table).
  bool title_clear_of_panel;
};

void PrintTo(const desktop_case& c, std::ostream* os) { *os << c.name; }

class PlometOnWestonsDesktop : public testing::TestWithParam<desktop_case> {};

TEST_P(PlometOnWestonsDesktop, TheFramedWindowLiesInsideTheOutputAndClearOfThePanel) {
  const desktop_case& c = GetParam();
  plomet_on_weston p(c.width, c.height, {.panel = true, .xwayland = c.xwayland});
  if (testing::Test::HasFatalFailure()) return;
  const int panel = p.desktop->panel_height();
  ASSERT_GT(panel, 0) << "the panel shows along the top";

  const auto at = p.picture();
  ASSERT_TRUE(at.has_value()) << "the whole picture on the output";
  ASSERT_EQ(at->scale, c.scale);
  const int x = at->x, y = at->y;
  const int right = x + 640 * c.scale, bottom = y + 480 * c.scale;
  // The window is the picture's size: round it lies the frame, or the desktop, not the
  // window's black (a larger window would have a picture of the axes' shape inside it).
  for (auto [ox, oy] : {std::pair{x - 1, y + 8}, {right, y + 8}, {x + 8, y - 1}, {x + 8, bottom}}) {
    if (ox < 0 || oy < 0 || ox >= c.width || oy >= c.height) continue;  // off the output: nothing there
    EXPECT_NE(p.desktop->x().pixel(p.desktop->output(), ox, oy), 0u)
        << "black at " << ox << "," << oy << ": the window is larger than the picture";
  }
  EXPECT_GE(x - c.frame.side, 0);
  EXPECT_GE(y - c.frame.top, 0) << "the title bar on the output";
  EXPECT_LE(right + c.frame.side, c.width);
  EXPECT_LE(bottom + c.frame.side, c.height);
  EXPECT_GE(y, panel) << "the picture below the panel";
  if (c.title_clear_of_panel) {
    EXPECT_GE(y - c.frame.top, panel) << "the title bar below the panel, which ends at row " << panel;
    // And so none of it is hidden: not a row of the panel's colour over it.
    const int title_top = std::max(0, y - c.frame.top);
    const std::vector<std::uint32_t> title = p.desktop->x().pixels(0, x + 2, title_top, 1, y - title_top);
    EXPECT_EQ(std::count(title.begin(), title.end(), harness::weston::panel_rgb), 0);
  }
  EXPECT_EQ(p.whole_picture_in({x, y, right - x, bottom - y}), "");
}

// The scales: own client at 1280x960, 2x would be 960 + 24 rows, more than the output has;
// at 1280x1024, 984 rows fit the output and the 992 the panel leaves. Under Xwayland weston's
// frame window is the window plus 38 columns each side, 59 rows above and 38 below (its shadow
// included), which at 2x (1356 x 1057) is larger than 1280x960.
// Weston places a new Wayland window by its surface, without the title bar drawn above it: the
// surface's top lies in the part of the output the panel leaves, at a random offset (weston's
// random(), never seeded, so the first window of a new weston always lands at the same place).
// At 1280x1024 the 2x window has only 32 rows of room and lands 7 rows below the panel, its
// title bar mostly under it; a client cannot choose its place.
INSTANTIATE_TEST_SUITE_P(
    Weston, PlometOnWestonsDesktop,
    testing::Values(desktop_case{"OwnWindow1280x960", 1280, 960, false, libdecor_frame, 1, true},
                    desktop_case{"OwnWindow1280x1024", 1280, 1024, false, libdecor_frame, 2, false},
                    desktop_case{"Xwayland1280x960", 1280, 960, true, weston_x_frame, 1, true}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- a window smaller than the picture -----------------------------------------------------

struct shrink_case {
  const char* name;
  int width, height;  // weston's output
  bool picture_fits;  // the output has room for the picture framed: the window keeps its size
};

void PrintTo(const shrink_case& c, std::ostream* os) { *os << c.name; }

class PlometShrunkOnWeston : public testing::TestWithParam<shrink_case> {};

// Dragged smaller with weston's resize binding (the logo key and the right button, near the
// bottom right corner), the window shows the whole picture: scaled down where it can be
// smaller than the picture, and where the output has room for the picture, the window keeps
// it as its minimum size.
TEST_P(PlometShrunkOnWeston, ShowsTheWholePicture) {
  const shrink_case& c = GetParam();
  plomet_on_weston p(c.width, c.height, {});
  if (testing::Test::HasFatalFailure()) return;
  harness::area before;
  ASSERT_TRUE(p.session->eventually([&] {
    before = p.inside();
    return before.width > 0 && p.whole_picture_in(before) == "";
  })) << "the whole picture in the window as it opens, " << before.width << "x" << before.height;

  p.desktop->x().drag({"Super_L"}, 3, before.x + before.width * 5 / 6, before.y + before.height * 5 / 6,
                      before.x + before.width * 5 / 6 - 240, before.y + before.height * 5 / 6 - 180);
  harness::area after;
  std::string shown;
  EXPECT_TRUE(p.session->eventually([&] {
    after = p.inside();
    shown = p.whole_picture_in(after);
    return shown == "" && (c.picture_fits ? after.width == before.width : after.width < before.width);
  })) << shown << "; window " << after.width << "x" << after.height << " at " << after.x << "," << after.y;
  if (c.picture_fits) {
    EXPECT_EQ(after.width, 640);
    EXPECT_EQ(after.height, 480);
  } else {
    EXPECT_LT(after.height, 480);
  }
}

INSTANTIATE_TEST_SUITE_P(Weston, PlometShrunkOnWeston,
                         testing::Values(shrink_case{"Output800x480", 800, 480, false},
                                         shrink_case{"Output1024x768", 1024, 768, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
