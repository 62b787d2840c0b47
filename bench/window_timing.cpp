// How plomet's window feels, measured from outside as a person sees it, on a private Xvfb:
//   - start: from starting the program to its first prompt (opening the display and the window);
//   - first picture: from typing the point to the report's text appearing in the window (the
//     first key wait comes within microseconds of the point, so this is the first wait's cost);
//   - key to frame: from a key pressed in the window to the next layer's pixels on the screen;
//   - peak memory: the program's VmHWM at its last key wait.
// Usage: window_timing RUNS PROGRAM...   Runs alternate between the programs, so that each
// figure compares them under the same load. Prints the median and the range of each figure.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testing/pty_session.h"
#include "testing/scene_probes.h"
#include "testing/x_server.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

struct figures {
  std::vector<double> start_ms, first_ms, key_ms, peak_mb;
};

long peak_kb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// The screen is 1600 x 1200, so the window is 1280 x 960: every picture pixel is 2 x 2.
constexpr int scale = 2;

// Polls until `done` holds, at most 5 s; false on time-out.
template <class F>
bool poll_until(F done) {
  const auto end = clock_type::now() + std::chrono::seconds(5);
  while (clock_type::now() < end)
    if (done()) return true;
  return false;
}

bool run_once(const std::string& program, figures& f) {
  harness::x_server x{1600, 1200};
  if (!x.ok()) return false;
  const auto started = clock_type::now();
  harness::pty_session s(program, {},
                         {"LC_ALL=C", "DISPLAY=" + x.name(), "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY="});
  if (!s.wait_for("x=")) return false;
  f.start_ms.push_back(ms_since(started));
  const Window w = x.find("plomet");
  if (!w) return false;
  const auto typed = clock_type::now();
  s.type("1.3\r2.7\r");
  // Any white pixel in the first row of text cells.
  bool text = poll_until([&] {
    if (!x.is_viewable(w)) return false;
    auto cells = x.pixels(w, 0, 0, 64 * scale, 16 * scale);
    return std::find(cells.begin(), cells.end(), 0xFFFFFFu) != cells.end();
  });
  if (!text) return false;
  f.first_ms.push_back(ms_since(typed));
  for (const harness::probe& p : harness::layer_probes) {
    s.still_running_after(20);  // the terminal drained, the program back in its wait
    const auto pressed = clock_type::now();
    x.type_keys(w, {"space"}, 0);
    if (!poll_until([&] { return x.pixel(w, p.x * scale, p.y * scale) == p.rgb; })) return false;
    f.key_ms.push_back(ms_since(pressed));
  }
  f.peak_mb.push_back(static_cast<double>(peak_kb(s.pid())) / 1024.0);
  s.still_running_after(20);
  x.type_keys(w, {"Return"}, 0);
  return s.wait_end() == 0;
}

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
  std::vector<figures> all(static_cast<std::size_t>(argc - 2));
  for (int r = 0; r < runs; ++r)
    for (int i = 2; i < argc; ++i)
      if (!run_once(argv[i], all[static_cast<std::size_t>(i - 2)]))
        std::fprintf(stderr, "run %d of %s failed\n", r + 1, argv[i]);
  for (int i = 2; i < argc; ++i) {
    const figures& f = all[static_cast<std::size_t>(i - 2)];
    std::printf("%s\n", argv[i]);
    print("start to prompt, ms", f.start_ms);
    print("first picture, ms", f.first_ms);
    print("key to frame, ms", f.key_ms);
    print("peak memory, MB", f.peak_mb);
  }
  return 0;
}
