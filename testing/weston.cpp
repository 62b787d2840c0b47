#include "weston.h"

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

namespace {

constexpr const char* configuration =
    "[core]\n"
    "idle-time=0\n"
    "\n"
    "[shell]\n"
    "panel-position=none\n"
    "background-color=0xff203040\n"
    "background-image=\n"
    "\n"
    "[input-method]\n"
    "path=\n";

}  // namespace

// The X screen is a little larger than weston's window, so that the pointer can be moved
// into the window from outside it.
constexpr int margin = 32;

weston::weston(int width, int height, int scale) : x_(width + margin, height + margin) {
  if (!x_.ok()) return;
  char dir[] = "/tmp/weston-test-XXXXXX";
  if (!mkdtemp(dir)) return;
  dir_ = dir;
  socket_ = "wayland-test-" + std::to_string(getpid());
  const std::string ini = dir_ + "/weston.ini";
  std::ofstream(ini) << configuration;

  const std::string log = dir_ + "/weston.log";
  const std::string display = x_.name();
  pid_ = fork();
  if (pid_ == 0) {
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out, 1);
    dup2(out, 2);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const std::string w = "--width=" + std::to_string(width / scale);
    const std::string h = "--height=" + std::to_string(height / scale);
    const std::string f = "--scale=" + std::to_string(scale);
    const std::string s = "--socket=" + socket_;
    const std::string c = "--config=" + ini;
    // Pixman: weston's GL renderer shows wrong colours on Xvfb.
    execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", s.c_str(), w.c_str(),
           h.c_str(), f.c_str(), c.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready when the socket is there and the output shows the background.
  for (int i = 0; i < 1000 && !output_; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    if (!std::filesystem::exists(dir_ + "/" + socket_)) continue;
    Window w = x_.find("Weston Compositor - screen0");
    if (w && x_.is_viewable(w) && x_.pixel(w, width - 1, height - 1) == background_rgb) output_ = w;
  }
  if (!output_) return;
  // The X keyboard focus on weston's window from now on, as in a person's session, and the
  // pointer moved in from outside to a corner, where it hides nothing. Weston takes the keyboard from its client
  // when its window loses the X focus, and does not always give it back; with the focus
  // pointer-root, as Xvfb starts, merely moving the pointer would move it.
  x_.move_pointer(width + margin / 2, height + margin / 2);
  x_.move_pointer(width - 1, height - 1);
  x_.focus(output_);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

weston::~weston() {
  kill_compositor();
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

std::vector<std::string> weston::client_environment() const {
  return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + dir_};
}

void weston::shell_binding(const char* key) { x_.press_chord(output_, {"Super_L", "Shift_L", key}); }

void weston::kill_compositor() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace harness
