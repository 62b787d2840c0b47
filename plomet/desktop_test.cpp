// plomet's window on the X11 desktops people use, each a real one on a private X server:
// forwarded over ssh -X and -Y from an sshd on the loopback; under icewm with its taskbar and
// openbox with its title bars, at the usual sizes and on screens smaller than the picture; under
// i3, floating, and under a window manager that says its frame only once the window is mapped;
// on a screen made smaller under the window; on the second screen of a server; and on a bare
// server, where nobody else gives the keyboard focus back.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/harness/fake_window_manager.h"
#include "testing/harness/png_file.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/scene_probes.h"
#include "testing/harness/scratch_folder.h"
#include "testing/harness/sshd.h"
#include "testing/harness/window_manager.h"
#include "testing/harness/x_server.h"

namespace {

using harness::pty_session;
using harness::x_server;

const std::vector<std::string> plomet_env = {"LC_ALL=C", "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=",
                                             "ASAN_OPTIONS=detect_leaks=0"};

// plomet started on a display, taken to its first key wait: the point typed, the report
// written, the window shown.
struct plomet_at_first_wait {
  plomet_at_first_wait(x_server& server, const std::string& display, int screen = 0) : x(server) {
    std::vector<std::string> env = plomet_env;
    env.push_back("DISPLAY=" + display);
    if (!x.authority().empty()) env.push_back("XAUTHORITY=" + x.authority());
    session = std::make_unique<pty_session>(PLOMET, std::vector<std::string>{}, env);
    reach_first_wait(screen);
  }
  // The same through ssh: `program` with `args`, which run plomet at the other end.
  plomet_at_first_wait(x_server& server, const std::string& program, const std::vector<std::string>& args)
      : x(server) {
    session = std::make_unique<pty_session>(
        program, args, std::vector<std::string>{"DISPLAY=" + x.name(), "XAUTHORITY=" + x.authority()});
    reach_first_wait(0);
  }

  void reach_first_wait(int screen) {
    ASSERT_TRUE(session->wait_for("x=", 10000)) << session->output();
    session->type("1.3\r2.7\r");
    ASSERT_TRUE(session->wait_for("p=0.000203%")) << session->output();
    ASSERT_TRUE(eventually([&] { return (window = x.find("plomet - key 1 of 7 draws the axes", screen)) != 0; }));
    ASSERT_TRUE(eventually([&] { return x.is_viewable(window); })) << "shown at the first wait";
  }

  template <class F>
  bool eventually(F condition) {
    return session->eventually(condition);
  }

  x_server& x;
  std::unique_ptr<pty_session> session;
  Window window = 0;
};

// ---- over ssh -----------------------------------------------------------------------------

// How ssh is run: the X11 forwarding it asks for, and whether the command there has a terminal
// of its own or ssh's pipes, as when the point comes from a pipe.
struct over_ssh {
  const char* name;
  const char* forwarding;  // "-X" untrusted, "-Y" trusted
  bool terminal;
};

void PrintTo(const over_ssh& o, std::ostream* os) { *os << o.name; }

class PlometOverSsh : public testing::TestWithParam<over_ssh> {};

// What a login through ssh may leave on the machine outside the test's folders: the login
// records (wtmp, lastlog, utmp) and the folder where sshd run by root separates its privileges.
std::string machine_login_state() {
  std::string state;
  for (const char* path : {"/var/log/wtmp", "/var/log/lastlog", "/var/log/btmp", "/run/utmp", "/run/sshd"}) {
    struct stat st{};
    state += path;
    state += stat(path, &st) == 0 ? " size " + std::to_string(st.st_size) + " changed " +
                                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec)
                                  : std::string(" absent");
    state += "\n";
  }
  return state;
}

TEST_P(PlometOverSsh, DrawsTheSceneAndEndsWithStatusZero) {
  // A server that lets in only clients with its cookie, as a desktop's does: ssh -X then asks
  // it for an untrusted cookie of its own.
  x_server x(1024, 768, 24, {.cookie = true});
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  const std::string machine_before = machine_login_state();
  harness::sshd server;
  ASSERT_TRUE(server.ok()) << server.log();
  // The session has no D-Bus session bus, as ssh sessions often have none; plomet's status is
  // said at the end, so that its end and ssh's are told apart.
  const harness::scratch_folder scratch("plomet-window-over-ssh");
  ASSERT_NE(scratch.path(), "");
  const std::string picture = scratch / "over-ssh.png";
  std::string command = "env";
  for (const std::string& e : plomet_env) command += " " + e;
  command += std::string(" ") + PLOMET + " --png " + picture + "; status=$?; echo plomet-status $status; exit $status";
  plomet_at_first_wait p(x, "/usr/bin/ssh", server.ssh_args(GetParam().forwarding, command, GetParam().terminal));
  if (HasFatalFailure()) {
    ADD_FAILURE() << "sshd's log:\n" << server.log();
    return;
  }
  for (const harness::probe& layer : harness::layer_probes) {
    x.press_key(p.window);
    EXPECT_TRUE(p.eventually([&] { return x.pixel(p.window, layer.x, layer.y) == layer.rgb; }))
        << layer.x << "," << layer.y << "\n" << p.session->output();
  }
  EXPECT_TRUE(p.session->still_running_after(100));
  const std::vector<std::uint32_t> shown = x.pixels(p.window, 0, 0, 640, 480);
  // The server is not this machine's as far as the program can tell: no memory is shared.
  EXPECT_FALSE(x.maps_shared_memory());
  x.press_key(p.window);
  ASSERT_TRUE(p.session->wait_for("plomet-status 0")) << p.session->output();
  // Nothing that the run started holds the session open: ssh returns as plomet ends.
  EXPECT_EQ(p.session->wait_end(3000), 0) << "ssh did not return\n" << p.session->output();
  EXPECT_EQ(p.session->output().find("plomet:"), std::string::npos) << p.session->output();
  // The login left nothing on the machine.
  EXPECT_EQ(machine_login_state(), machine_before);
  // What the window showed, sent in requests through ssh, is the picture kept, pixel for pixel.
  const harness::png_file file = harness::read_png(picture);
  ASSERT_EQ(file.error, "");
  ASSERT_EQ(file.pixels.size(), shown.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto& c = file.palette.at(file.pixels[i]);
    differ += shown[i] != static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
  }
  EXPECT_EQ(differ, 0u);
}

INSTANTIATE_TEST_SUITE_P(Forwarding, PlometOverSsh,
                         testing::Values(over_ssh{"Untrusted", "-X", true}, over_ssh{"Trusted", "-Y", true},
                                         over_ssh{"UntrustedWithoutATerminal", "-X", false},
                                         over_ssh{"TrustedWithoutATerminal", "-Y", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- under a window manager ---------------------------------------------------------------

struct desktop {
  const char* name;
  harness::window_manager::kind manager;
  int width, height;
};

void PrintTo(const desktop& d, std::ostream* os) { *os << d.name; }

class PlometOnADesktop : public testing::TestWithParam<desktop> {};

TEST_P(PlometOnADesktop, TheFramedWindowLiesInTheWorkAreaAtTheLargestScaleAndShowsTheWholePicture) {
  const desktop& d = GetParam();
  x_server x(d.width, d.height);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  harness::window_manager manager(d.manager, x);
  ASSERT_TRUE(manager.ok()) << d.name << " did not start";
  const harness::area work = x.work_area();
  plomet_at_first_wait p(x, x.name());
  if (HasFatalFailure()) return;

  // The window as the window manager placed it, with its frame round it.
  std::vector<long> f;
  ASSERT_TRUE(p.eventually([&] { return (f = x.frame_extents(p.window)) != std::vector<long>(4, 0); }))
      << "the window manager framed the window";
  harness::area w;
  auto placed = [&] {
    w = x.on_screen(p.window);
    return w.x - f[0] >= work.x && w.y - f[2] >= work.y && w.x + w.width + f[1] <= work.x + work.width &&
           w.y + w.height + f[3] <= work.y + work.height;
  };
  EXPECT_TRUE(p.eventually(placed)) << "window " << w.width << "x" << w.height << " at " << w.x << "," << w.y
                                    << ", frame " << f[0] << " " << f[1] << " " << f[2] << " " << f[3]
                                    << ", work area " << work.width << "x" << work.height << " at " << work.x
                                    << "," << work.y;
  // The largest whole scale whose framed window fits; below scale 1, as large as fits.
  const int room_w = work.width - static_cast<int>(f[0] + f[1]), room_h = work.height - static_cast<int>(f[2] + f[3]);
  const int scale = std::min(room_w / 640, room_h / 480);
  if (scale >= 1) {
    EXPECT_EQ(w.width, 640 * scale);
    EXPECT_EQ(w.height, 480 * scale);
  } else {
    EXPECT_TRUE(w.width >= room_w - 1 || w.height >= room_h - 1) << w.width << "x" << w.height;
  }

  x.press_key(p.window);  // the axes
  EXPECT_TRUE(p.eventually([&] {
    return harness::whole_picture_shows(x.pixels(p.window, 0, 0, w.width, w.height), w.width, w.height).empty();
  })) << harness::whole_picture_shows(x.pixels(p.window, 0, 0, w.width, w.height), w.width, w.height);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, PlometOnADesktop,
    testing::Values(desktop{"IcewmTaskbar1280x1024", harness::window_manager::icewm, 1280, 1024},
                    desktop{"IcewmTaskbar1920x1440", harness::window_manager::icewm, 1920, 1440},
                    // Room for 2x, but not with the title bar above it.
                    desktop{"OpenboxTitleBar1300x970", harness::window_manager::openbox, 1300, 970},
                    desktop{"Openbox800x480", harness::window_manager::openbox, 800, 480},
                    desktop{"Openbox320x240", harness::window_manager::openbox, 320, 240}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- where the frame is, as the screen shows it --------------------------------------------

// Window managers that say their frame late, or not at all: what is looked at is the frame
// window round plomet's, as it lies on the screen.
struct framing {
  const char* name;
  enum { said_late, i3 } manager;
  int width, height;
};

void PrintTo(const framing& f, std::ostream* os) { *os << f.name; }

class PlometFramed : public testing::TestWithParam<framing> {};

// Whether `inner` lies inside `outer`.
bool inside(harness::area inner, harness::area outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

std::string shown(harness::area a) {
  return std::to_string(a.width) + "x" + std::to_string(a.height) + " at " + std::to_string(a.x) + "," +
         std::to_string(a.y);
}

TEST_P(PlometFramed, TheFrameLiesOnTheScreenRoundTheLargestWindowThatFits) {
  const framing& c = GetParam();
  x_server x(c.width, c.height);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  std::unique_ptr<harness::fake_window_manager> fake;
  std::unique_ptr<harness::window_manager> real;
  if (c.manager == framing::said_late) {
    fake = std::make_unique<harness::fake_window_manager>(x);
    ASSERT_TRUE(fake->ok()) << "the window manager did not start";
  } else {
    real = std::make_unique<harness::window_manager>(harness::window_manager::i3, x);
    ASSERT_TRUE(real->ok()) << "i3 did not start";
  }
  const harness::area screen = x.screen_area();
  plomet_at_first_wait p(x, x.name());
  if (HasFatalFailure()) return;

  // Settled: the frame round the window, both as they are for a while.
  harness::area w, f;
  auto settled = [&] {
    const harness::area w0 = x.on_screen(p.window), f0 = x.frame(p.window);
    p.session->settles();
    w = x.on_screen(p.window);
    f = x.frame(p.window);
    return w0.width == w.width && w0.x == w.x && f0.width == f.width && f0.x == f.x && f0.y == f.y &&
           f.width >= w.width && f.height >= w.height;
  };
  ASSERT_TRUE(p.eventually(settled)) << "window " << shown(w) << ", frame " << shown(f);
  EXPECT_TRUE(inside(f, screen)) << "frame " << shown(f) << " round the window " << shown(w) << ", on a screen "
                                 << shown(screen);
  const int scale = std::min((screen.width - (f.width - w.width)) / 640, (screen.height - (f.height - w.height)) / 480);
  EXPECT_EQ(w.width, 640 * scale) << "window " << shown(w) << ", frame " << shown(f);
  EXPECT_EQ(w.height, 480 * scale) << "window " << shown(w) << ", frame " << shown(f);
}

// The window manager that says its frame late does at map time what KWin 5.27 does: a title bar
// of 41 rows, 1920 x 1200 as the screen where it was seen. i3 4.22 keeps a floating window in a
// frame of a title bar of 18 rows and borders of 2, which at 1284 x 980 just fits round 2x.
INSTANTIATE_TEST_SUITE_P(
    Desktops, PlometFramed,
    testing::Values(framing{"FrameSaidLate1920x1200", framing::said_late, 1920, 1200},
                    framing{"FrameSaidLate1300x1000", framing::said_late, 1300, 1000},
                    framing{"I3Floating1284x980", framing::i3, 1284, 980},
                    framing{"I3Floating1280x1024", framing::i3, 1280, 1024}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- a screen made smaller under the window -------------------------------------------------

// The screen's size changed (xrandr -s) while the window shows: the window is fitted again, and
// lies in the usable part of the screen whole, frame and all, at the largest scale that fits
// there; made larger again, it grows. On a bare server, and under icewm, whose taskbar moves
// with the bottom of the screen.
class PlometOnAResizedScreen : public testing::TestWithParam<bool> {};

TEST_P(PlometOnAResizedScreen, FitsTheWindowAgainWhenTheScreenShrinksOrGrows) {
  x_server x(1280, 1024, 24, {.resizable = true});
  ASSERT_TRUE(x.ok()) << "Xephyr did not start";
  std::unique_ptr<harness::window_manager> manager;
  if (GetParam()) {
    manager = std::make_unique<harness::window_manager>(harness::window_manager::icewm, x);
    ASSERT_TRUE(manager->ok()) << "icewm did not start";
  }
  plomet_at_first_wait p(x, x.name());
  if (HasFatalFailure()) return;
  harness::area w, f;
  auto fitted = [&](int width, int height) {
    return p.eventually([&] {
      w = x.on_screen(p.window);
      f = x.frame(p.window);
      return w.width == width && w.height == height && inside(f, x.work_area()) && inside(w, f);
    });
  };
  ASSERT_TRUE(fitted(GetParam() ? 640 : 1280, GetParam() ? 480 : 960)) << shown(w);
  ASSERT_TRUE(x.set_screen_size(800, 600)) << "xrandr -s 800x600";
  EXPECT_TRUE(fitted(640, 480)) << "window " << shown(w) << " in a frame " << shown(f) << ", work area "
                                << shown(x.work_area());
  x.press_key(p.window);  // the axes
  EXPECT_TRUE(p.eventually([&] {
    return harness::whole_picture_shows(x.pixels(p.window, 0, 0, w.width, w.height), w.width, w.height).empty();
  }));
  ASSERT_TRUE(x.set_screen_size(1600, 1200)) << "xrandr -s 1600x1200";
  EXPECT_TRUE(fitted(1280, 960)) << "window " << shown(w) << " in a frame " << shown(f) << ", work area "
                                 << shown(x.work_area());
}

INSTANTIATE_TEST_SUITE_P(Screens, PlometOnAResizedScreen, testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "UnderIcewm" : "Bare"); });

// ---- a bare server ------------------------------------------------------------------------

TEST(PlometOnABareServer, OpensOnTheScreenThatDisplayNames) {
  x_server x(800, 600, 24, {.screens = 2});
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  plomet_at_first_wait p(x, x.name() + ".1", 1);
  if (HasFatalFailure()) return;
  EXPECT_EQ(x.find("plomet - key 1 of 7 draws the axes", 0), 0u) << "nothing on screen 0";
  x.press_key(p.window);
  EXPECT_TRUE(p.eventually([&] { return x.pixel(p.window, 160, 200) == 0xFFFFFF; }));
}

TEST(PlometOnABareServer, GivesTheKeyboardFocusBackAsItWas) {
  x_server x(1024, 768);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  const Window terminal = x.make_window(300, 200);
  x.focus(terminal);
  plomet_at_first_wait p(x, x.name());
  if (HasFatalFailure()) return;
  for (int k = 0; k < 7; ++k) x.press_key(p.window);  // each gives plomet's window the focus
  EXPECT_EQ(p.session->wait_end(), 0) << p.session->output();
  EXPECT_EQ(x.focused(), terminal);
}

}  // namespace
