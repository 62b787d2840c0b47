/*
 * Forks the window manager with a temporary folder as its home, then polls the X server for up to
 * about five seconds until the manager shows there. The destructor undoes this in reverse: process
 * first, folder last.
 */
#include "window_manager.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

window_manager::window_manager(kind k, x_server& x) {
  char home[] = "/tmp/window-manager-XXXXXX";
  if (!mkdtemp(home)) return;
  home_ = home;
  const std::string i3_config = home_ + "/i3.conf";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // fork.
  if (k == i3)
    std::ofstream(i3_config) << "# i3 config file (v4)\n"
                                "for_window [class=\"plomet\"] floating enable\n";
  pid_ = fork();
  if (pid_ == 0) {
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    setenv("DISPLAY", x.name().c_str(), 1);
    if (!x.authority().empty()) setenv("XAUTHORITY", x.authority().c_str(), 1);
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", home, 1);
    setenv("ICEWM_PRIVCFG", home, 1);
    setenv("XDG_RUNTIME_DIR", home, 1);
    if (k == icewm)
      execlp("icewm", "icewm", static_cast<char*>(nullptr));
    else if (k == openbox)
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    else
      execlp("i3", "i3", "-c", i3_config.c_str(), static_cast<char*>(nullptr));
    // Reached only if the program could not be started; the wait below then sees the child gone.
    _exit(127);
  }
  for (int i = 0; i < 500 && !ready_; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // Already reaped: the destructor must not signal a number that another process may have
      // taken.
      pid_ = -1;
      return;
    }
    // Without a taskbar the work area is the whole screen: 600 of 600 rows keeps waiting, 575 ends
    // it.
    ready_ = x.has_window_manager() && (k != icewm || x.work_area().height < x.screen_area().height);
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

window_manager::~window_manager() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!home_.empty()) std::filesystem::remove_all(home_);
}

}  // namespace harness
