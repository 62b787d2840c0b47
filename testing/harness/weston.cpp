#include "weston.h"

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.h"

namespace harness {

namespace {

// No screen blanking, a plain background, the panel where asked for in a colour of its own,
// no input method.
std::string configuration(bool panel) {
  auto colour = [](std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "0xff%06x", static_cast<unsigned>(rgb));
    return std::string(text);
  };
  return std::string("[core]\nidle-time=0\n\n[shell]\n") +
         (panel ? "panel-position=top\npanel-color=" + colour(weston::panel_rgb) + "\n" : "panel-position=none\n") +
         "background-color=" + colour(weston::background_rgb) + "\nbackground-image=\n\n[input-method]\npath=\n";
}

// The X display weston's Xwayland listens on, from the line weston logs as it opens it.
std::string xwayland_display_in(const std::string& log) {
  std::ifstream in(log);
  const std::string said = "xserver listening on display ";
  for (std::string line; std::getline(in, line);)
    if (const auto at = line.find(said); at != std::string::npos) return line.substr(at + said.size());
  return "";
}

}  // namespace

// The X screen is a little larger than weston's window, so that the pointer can be moved
// into the window from outside it.
constexpr int margin = 32;

weston::weston(int width, int height, int scale) : weston(width, height, options{.scale = scale}) {}

weston::weston(int width, int height, options o) : x_(width + margin, height + margin), width_(width) {
  const int scale = o.scale;
  if (!x_.ok()) return;
  // Weston makes its keyboard map from the X server's names: a plain US map, whose keys give no
  // ISO Level 5 Shift. It is put on the right Alt key, for the server and weston alike, so that
  // a key can give it.
  if (!x_.move_keysym("Alt_R", "ISO_Level5_Shift", "lv5:ralt_switch")) return;
  char dir[] = "/tmp/weston-test-XXXXXX";
  if (!mkdtemp(dir)) return;
  dir_ = dir;
  socket_ = "wayland-test-" + std::to_string(getpid());
  const std::string ini = dir_ + "/weston.ini";
  std::ofstream(ini) << configuration(o.panel);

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
           h.c_str(), f.c_str(), c.c_str(), o.xwayland ? "--xwayland" : static_cast<char*>(nullptr),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready when the socket is there and the output shows the background, and the panel where
  // there is one: a window shown before it would be placed as if there were none.
  for (int i = 0; i < 1000 && !output_; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    if (!std::filesystem::exists(dir_ + "/" + socket_)) continue;
    Window w = x_.find("Weston Compositor - screen0");
    if (w && x_.is_viewable(w) && x_.pixel(w, width - 1, height - 1) == background_rgb &&
        (!o.panel || x_.pixel(w, width / 2, 0) == panel_rgb))
      output_ = w;
  }
  if (!output_) return;
  if (o.xwayland && (xwayland_ = xwayland_display_in(log)).empty()) {
    output_ = 0;
    return;
  }
  // The X keyboard focus on weston's window from now on, as in a person's session, and the
  // pointer moved in from outside to a corner, where it hides nothing. Weston takes the keyboard from its client
  // when its window loses the X focus, and does not always give it back; with the focus
  // pointer-root, as Xvfb starts, merely moving the pointer would move it.
  x_.move_pointer(width + margin / 2, height + margin / 2);
  x_.move_pointer(width - 1, height - 1);
  x_.focus(output_);
  if (x_.focused() != output_) output_ = 0;
}

weston::~weston() {
  // Asked to end, weston ends its Xwayland and removes that server's lock file and socket;
  // killed, it would leave them behind.
  if (!xwayland_.empty()) end_process(pid_, 1000);
  kill_compositor();
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

std::vector<std::string> weston::client_environment() const {
  return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + dir_};
}

int weston::panel_height() {
  const std::vector<std::uint32_t> column = x_.pixels(0, width_ / 2, 0, 1, 256);
  int rows = 0;
  while (rows < static_cast<int>(column.size()) && column[static_cast<std::size_t>(rows)] == panel_rgb) ++rows;
  return rows;
}

void weston::shell_binding(const char* key) { x_.press_chord(output_, {"Super_L", "Shift_L", key}); }

void weston::kill_compositor() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace harness
