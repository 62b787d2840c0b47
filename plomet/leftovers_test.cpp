// A run of plomet starts no process that outlives it, on any display: neither it nor a library
// it loads (SDL's D-Bus start-up would have dbus-launch start a session bus that stays). Each
// run has no session bus set, as over ssh or on a console, and is the child of the reaper,
// which is handed whatever the run leaves behind, daemons that forked twice included. A
// session bus that is set, though, is the user's, and the libraries use it as it is.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/harness/process.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/scratch_folder.h"
#include "testing/harness/weston.h"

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

// A session bus of the test's own: dbus-daemon at a socket in a private folder.
class private_bus {
 public:
  private_bus() {
    if (dir_.path().empty()) return;
    const std::string address = "--address=unix:path=" + dir_ / "bus";
    pid_ = fork();
    if (pid_ == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);  // a user may not raise its descriptor limit, and it says so
      execl("/usr/bin/dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nosyslog", address.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !std::filesystem::exists(dir_ / "bus"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~private_bus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return pid_ > 0 && std::filesystem::exists(dir_ / "bus"); }
  std::string address() const { return "unix:path=" + dir_ / "bus"; }

  // Asks the bus itself (org.freedesktop.DBus) `method` with `args`; dbus-send's reply.
  std::string ask(const std::string& method, const std::vector<std::string>& args = {}) const {
    std::vector<std::string> a = {"--bus=" + address(), "--print-reply", "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus", "org.freedesktop.DBus." + method};
    a.insert(a.end(), args.begin(), args.end());
    return harness::run("/usr/bin/dbus-send", "", {}, a).out;
  }
  // The processes connected to the bus.
  std::vector<long> clients() const {
    std::vector<long> pids;
    const std::string names = ask("ListNames");
    const std::regex unique("\"(:[0-9.]+)\"");
    for (std::sregex_iterator n(names.begin(), names.end(), unique), end; n != end; ++n) {
      std::smatch pid;
      const std::string reply = ask("GetConnectionUnixProcessID", {"string:" + (*n)[1].str()});
      if (std::regex_search(reply, pid, std::regex("uint32 ([0-9]+)"))) pids.push_back(std::stol(pid[1]));
    }
    return pids;
  }

 private:
  const harness::scratch_folder dir_{"session-bus"};
  pid_t pid_ = -1;
};

TEST(PlometAndTheSessionBus, ABusThatIsSetIsTheOneTheLibrariesUse) {
  private_bus bus;
  ASSERT_TRUE(bus.ok()) << "dbus-daemon did not start";
  harness::pty_session session(PLOMET, {},
                               {"LC_ALL=C", "SDL_VIDEODRIVER=dummy", "DBUS_SESSION_BUS_ADDRESS=" + bus.address(),
                                "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(session.wait_for("x=")) << session.output();
  // SDL connected as its video started, before the first question.
  const std::vector<long> clients = bus.clients();
  EXPECT_NE(std::find(clients.begin(), clients.end(), session.pid()), clients.end()) << bus.ask("ListNames");
  session.type("1.3\r2.7\r1234567");
  EXPECT_EQ(session.wait_end(), 0) << session.output();
}

}  // namespace
