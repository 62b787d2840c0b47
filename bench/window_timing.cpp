// How plomet's window feels, measured from outside as a person sees it, on a private Xvfb and
// on a private weston (its X11 back end in a private Xvfb, at scale 1, the output as large as
// the X screen):
//   - start: from starting the program to its first prompt (opening the display and the window);
//   - first picture: from typing the point to the report's text appearing in the window (the
//     first key wait comes within microseconds of the point, so this is the first wait's cost);
//   - key to frame: from a key pressed in the window to the next layer's pixels on the screen;
//   - peak memory: the program's VmHWM at its last key wait, and whether a GL, EGL or Vulkan
//     library is mapped then.
// Usage: window_timing RUNS PROGRAM...   Runs alternate between the programs and the display
// systems, so that each figure compares them under the same load. Prints the median and the
// range of each figure.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testing/harness/pty_session.h"
#include "testing/harness/scene_probes.h"
#include "testing/harness/weston.h"
#include "testing/harness/x_server.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

struct figures {
  std::vector<double> start_ms, first_ms, key_ms, peak_mb;
  int runs_with_gl = 0;
};

long peak_kb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// True when a GL, EGL or Vulkan library is mapped into the process.
bool maps_gl(int pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::string file = line.substr(line.find_last_of('/') + 1);
    for (const char* lib : {"libGL", "libEGL", "libGLX", "libGLES", "libvulkan", "libOpenGL"})
      if (file.rfind(lib, 0) == 0) return true;
  }
  return false;
}

// The screen of the X11 runs and of the large Wayland one: 1600 x 1200, so the window is
// 1280 x 960 and every picture pixel 2 x 2. The small Wayland run has a screen of its own
// (run_on_wayland).
constexpr int screen_w = 1600, screen_h = 1200;

// Polls until `done` holds, at most 5 s; false on time-out.
template <class F>
bool poll_until(F done) {
  const auto end = clock_type::now() + std::chrono::seconds(5);
  while (clock_type::now() < end)
    if (done()) return true;
  return false;
}

// One display system: where the window is looked at and keys go; the size of the screen and
// how many of its pixels each picture pixel takes, each way.
struct display {
  harness::x_server& x;
  std::vector<std::string> env;
  bool wayland;
  int width = screen_w, height = screen_h, scale = 2;
  Window output = 0;  // on Wayland weston's window, which shows the picture and takes the keys
};

bool run_once(const std::string& program, const display& d, figures& f) {
  harness::x_server& x = d.x;
  const int scale = d.scale;
  const auto started = clock_type::now();
  harness::pty_session s(program, {}, d.env);
  if (!s.wait_for("x=")) return false;
  f.start_ms.push_back(ms_since(started));
  // On X11 the program's own window; on Wayland weston's, and the picture somewhere on it.
  const Window w = d.wayland ? d.output : x.find("plomet");
  if (!w) return false;
  const auto typed = clock_type::now();
  s.type("1.3\r2.7\r");
  // X11: any white pixel in the first row of text cells; Wayland: the report's text anywhere.
  bool text = poll_until([&] {
    if (!x.is_viewable(w)) return false;
    auto cells = d.wayland ? x.pixels(w, 0, 0, d.width, d.height) : x.pixels(w, 0, 0, 64 * scale, 16 * scale);
    return std::count(cells.begin(), cells.end(), 0xFFFFFFu) > (d.wayland ? 2000 : 0);
  });
  if (!text) return false;
  f.first_ms.push_back(ms_since(typed));
  std::pair<int, int> origin{0, 0};
  for (const harness::probe& p : harness::layer_probes) {
    s.still_running_after(20);  // the terminal drained, the program back in its wait
    const auto pressed = clock_type::now();
    x.type_keys(w, {"space"}, 0);
    const bool drawn = poll_until([&] {
      if (d.wayland && &p == &harness::layer_probes[0]) {
        auto found = harness::find_axes(x.pixels(w, 0, 0, d.width, d.height), d.width, d.height, scale);
        if (found) origin = *found;
        return found.has_value();
      }
      return x.pixel(w, origin.first + p.x * scale, origin.second + p.y * scale) == p.rgb;
    });
    if (!drawn) return false;
    f.key_ms.push_back(ms_since(pressed));
  }
  f.peak_mb.push_back(static_cast<double>(peak_kb(s.pid())) / 1024.0);
  f.runs_with_gl += maps_gl(s.pid());
  s.still_running_after(20);
  x.type_keys(w, {"Return"}, 0);
  return s.wait_end() == 0;
}

bool run_on_x11(const std::string& program, figures& f) {
  harness::x_server x{screen_w, screen_h};
  return x.ok() && run_once(program, {x, {"LC_ALL=C", "DISPLAY=" + x.name(), "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY="}, false}, f);
}

// weston's output as large as the X screen, a window of 1280 x 960 as on X11; or 1024 x 768,
// where the window is 640 x 480.
bool run_on_wayland(const std::string& program, figures& f, int width, int height) {
  harness::weston w{width, height};
  if (!w.ok()) return false;
  std::vector<std::string> env = {"LC_ALL=C", "DISPLAY=", "SDL_VIDEODRIVER="};
  for (const std::string& e : w.client_environment()) env.push_back(e);
  return run_once(program, {w.x(), env, true, width, height, width / 640, w.output()}, f);
}
bool run_on_wayland_large(const std::string& program, figures& f) { return run_on_wayland(program, f, screen_w, screen_h); }
bool run_on_wayland_small(const std::string& program, figures& f) { return run_on_wayland(program, f, 1024, 768); }

void print(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return;
  std::printf("  %-22s median %8.2f   min %8.2f   max %8.2f   (%zu samples)\n", what, v[v.size() / 2],
              v.front(), v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS PROGRAM...\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  struct system {
    const char* name;
    bool (*run)(const std::string&, figures&);
  };
  const system systems[] = {{"X11, a window of 1280 x 960", run_on_x11},
                            {"Wayland, a window of 1280 x 960", run_on_wayland_large},
                            {"Wayland, a window of 640 x 480", run_on_wayland_small}};
  const std::size_t n = std::size(systems);
  std::vector<figures> all(static_cast<std::size_t>(argc - 2) * n);
  for (int r = 0; r < runs; ++r)
    for (int i = 2; i < argc; ++i)
      for (std::size_t k = 0; k < n; ++k)
        if (!systems[k].run(argv[i], all[static_cast<std::size_t>(i - 2) * n + k]))
          std::fprintf(stderr, "run %d of %s on %s failed\n", r + 1, argv[i], systems[k].name);
  for (int i = 2; i < argc; ++i)
    for (std::size_t k = 0; k < n; ++k) {
      const figures& f = all[static_cast<std::size_t>(i - 2) * n + k];
      std::printf("%s on %s\n", argv[i], systems[k].name);
      print("start to prompt, ms", f.start_ms);
      print("first picture, ms", f.first_ms);
      print("key to frame, ms", f.key_ms);
      print("peak memory, MB", f.peak_mb);
      std::printf("  %-22s %d of %zu runs\n", "GL, EGL or Vulkan", f.runs_with_gl, f.peak_mb.size());
    }
  return 0;
}
