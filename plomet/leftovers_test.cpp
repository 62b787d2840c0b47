// A run of plomet starts no process that outlives it, on any display: neither it nor a library
// it loads (SDL's D-Bus start-up would have dbus-launch start a session bus that stays). Each
// run has no session bus set, as over ssh or on a console, and is the child of the reaper,
// which is handed whatever the run leaves behind, daemons that forked twice included.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/process.h"
#include "testing/weston.h"

namespace {

struct display_kind {
  const char* name;
  std::vector<std::string> env;  // with weston's WAYLAND_DISPLAY and XDG_RUNTIME_DIR, DISPLAY its X server's
};

void PrintTo(const display_kind& d, std::ostream* os) { *os << d.name; }

class PlometLeavesNothingBehind : public testing::TestWithParam<display_kind> {};

TEST_P(PlometLeavesNothingBehind, OnThisDisplay) {
  harness::weston w{1024, 768};
  ASSERT_TRUE(w.ok()) << "weston did not start";
  // The case's own first: the first of two entries of a name is the one a program sees.
  std::vector<std::string> env = GetParam().env;
  env.insert(env.end(), {"LC_ALL=C", "DISPLAY=" + w.x().name(), "DBUS_SESSION_BUS_ADDRESS=",
                         "ASAN_OPTIONS=detect_leaks=0"});
  for (const std::string& e : w.client_environment()) env.push_back(e);
  // timeout(1) ends a run that hangs, so that the test fails instead.
  const harness::outcome o = harness::run(REAPER, "1.3 2.7\n1234567", env, {"/usr/bin/timeout", "20", PLOMET});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("p=0.000203%"), std::string::npos) << o.out;
  EXPECT_EQ(o.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PlometLeavesNothingBehind,
    testing::Values(display_kind{"DummyDriverWithDisplaySet", {"SDL_VIDEODRIVER=dummy"}},
                    display_kind{"X11", {"SDL_VIDEODRIVER=", "WAYLAND_DISPLAY="}},
                    display_kind{"WaylandWithDisplaySet", {"SDL_VIDEODRIVER=wayland"}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
