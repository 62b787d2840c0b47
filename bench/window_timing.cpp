// How plomet's window feels, measured from outside as a person sees it, on a private Xvfb, over
// ssh -X from an sshd of its own on the loopback, and on a private weston (its X11 back end in a
// private Xvfb, at scale 1, the output as large as the X screen):
//   - start: from starting the program to its first prompt (opening the display and the window);
//   - first picture: from typing the point to the report's text appearing in the window (the
//     first key wait comes within microseconds of the point, so this is the first wait's cost);
//   - key to frame: from a key pressed in the window (XTest) until the X server has drawn the
//     whole next layer: the time of the last change to the window's contents (DAMAGE) before
//     they rest for 30 ms, the layer's pixel checked then. On Wayland, weston's window, which
//     shows the compositor's frame;
//   - bytes a frame: what the program wrote (/proc/PID/io) from the key until the frame rests,
//     for each of the seven frames (the first picture, then a layer a key): over ssh, what
//     crosses the forwarded connection;
//   - CPU a frame: the time the program and, on X11, the X server spent running from the key
//     until the frame rested (/proc/PID/task/*/schedstat), of the six layers;
//   - peak memory: the program's VmHWM at its last key wait, whether a GL, EGL or Vulkan library
//     is mapped then, and the largest mappings (smaps) of the last run.
// Usage: window_timing RUNS [--on WORDS] [--perf PREFIX] PROGRAM...   Runs alternate between
// the programs and the display systems (only those whose name holds WORDS, with --on), so that
// each figure compares them under the same load; each figure is given as its median and
// quartiles, and for every program after the first as its ratio to the first, paired run by run
// (and key by key). With --perf, perf records the program and the X server during the six keys
// of every run, into PREFIX.SYSTEM.PROGRAM.RUN.data (each counted from 1 in the order of the
// list below and of the command line), for bench/frame_split.py to split a frame by what it did.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/harness/pty_session.h"
#include "testing/harness/scene_probes.h"
#include "testing/harness/sshd.h"
#include "testing/harness/weston.h"
#include "testing/harness/x_server.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

struct mapping {
  long kb;
  std::string name;
};

struct figures {
  std::string perf_file;  // where perf records the run's keys; "" for no recording
  std::vector<double> start_ms, first_ms, peak_mb;
  std::vector<std::vector<double>> key_ms, frame_bytes;  // a run's six keys; its seven frames
  std::vector<std::vector<double>> program_us, server_us;  // CPU of the six keys' frames
  int runs_with_gl = 0;
  std::vector<mapping> largest;  // of the last run
};

long from_proc(int pid, const char* file, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  const std::string name = field;
  while (std::getline(in, line))
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  return -1;
}

long peak_kb(int pid) { return from_proc(pid, "status", "VmHWM:"); }

// The time all threads of the process have run so far, in microseconds; 0 for none.
double cpu_us(int pid) {
  if (pid <= 0) return 0;
  double ns = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream stat(task.path() / "schedstat");
    double run = 0;
    if (stat >> run) ns += run;
  }
  return ns / 1000.0;
}
long written(int pid) { return from_proc(pid, "io", "wchar:"); }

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

// The resident memory of each file (or kind of anonymous memory) the process maps, largest
// first.
std::vector<mapping> largest_mappings(int pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> kb;
  std::string line, name;
  while (std::getline(smaps, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      // address perms offset dev inode [name]
      std::size_t at = 0;
      for (int field = 0; field < 5 && at != std::string::npos; ++field) at = line.find_first_not_of(' ', line.find(' ', at));
      name = at == std::string::npos ? "[anonymous]" : line.substr(at);
    } else if (line.rfind("Rss:", 0) == 0) {
      kb[name] += std::stol(line.substr(4));
    }
  }
  std::vector<mapping> out;
  for (const auto& [n, k] : kb) out.push_back({k, n});
  std::sort(out.begin(), out.end(), [](const mapping& a, const mapping& b) { return a.kb > b.kb; });
  return out;
}

// The screen of the large runs: 1600 x 1200, so the window is 1280 x 960 and every picture pixel
// 2 x 2; the small ones 1024 x 768, a window of 640 x 480.
constexpr int large_w = 1600, large_h = 1200, small_w = 1024, small_h = 768;

// Polls until `done` holds, at most 5 s; false on time-out.
template <class F>
bool poll_until(F done) {
  const auto end = clock_type::now() + std::chrono::seconds(5);
  while (clock_type::now() < end)
    if (done()) return true;
  return false;
}

// What changes in a window, as its X server tells a connection of the watcher's own, and keys
// pressed in it from that connection.
class frame_watch {
 public:
  frame_watch(const std::string& display, Window w) : display_(XOpenDisplay(display.c_str())) {
    int error = 0;
    if (!display_ || !XDamageQueryExtension(display_, &event_base_, &error)) return;
    damage_ = XDamageCreate(display_, w, XDamageReportRawRectangles);
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    space_ = XKeysymToKeycode(display_, XStringToKeysym("space"));
    XSync(display_, False);
  }
  ~frame_watch() {
    if (damage_) XDamageDestroy(display_, damage_);
    if (display_) XCloseDisplay(display_);
  }
  bool ok() const { return damage_ != 0; }

  // The moment the window's contents last changed before they rested for quiet_ms; the time
  // point `since` itself when nothing changed within 5 s.
  clock_type::time_point rests(clock_type::time_point since, int quiet_ms = 30) {
    clock_type::time_point last = since;
    bool changed = false;
    const auto end = since + std::chrono::seconds(5);
    for (;;) {
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == event_base_ + XDamageNotify) last = clock_type::now(), changed = true;
      }
      const auto now = clock_type::now();
      if ((changed && now - last >= std::chrono::milliseconds(quiet_ms)) || now > end) return last;
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, 1);
    }
  }

  // Presses and lets go of the space bar in the window, and says when that was.
  clock_type::time_point press() {
    XTestFakeKeyEvent(display_, space_, True, 0);
    XTestFakeKeyEvent(display_, space_, False, 0);
    const auto pressed = clock_type::now();
    XFlush(display_);
    return pressed;
  }

  // Takes in what came before (the changes of the last frame), so that the next rests()
  // starts afresh.
  void forget() {
    XSync(display_, False);
    while (XPending(display_)) {
      XEvent e;
      XNextEvent(display_, &e);
    }
  }

 private:
  Display* display_;
  Damage damage_ = 0;
  int event_base_ = 0;
  KeyCode space_ = 0;
};

// perf recording processes from its making to its end: their CPU samples, with the call graph.
class recording {
 public:
  recording(const std::string& file, int pid, int server) {
    if (file.empty()) return;
    const std::string pids = std::to_string(pid) + (server > 0 ? "," + std::to_string(server) : "");
    pid_ = fork();
    if (pid_ == 0) {
      execlp("perf", "perf", "record", "-q", "-e", "cpu-clock", "-F", "20000", "--call-graph", "dwarf,16384", "-p",
             pids.c_str(), "-o", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(300000);  // perf attached
  }
  ~recording() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);
    waitpid(pid_, nullptr, 0);
  }
  recording(const recording&) = delete;
  recording& operator=(const recording&) = delete;

 private:
  pid_t pid_ = -1;
};

// One display system: where the window is looked at and keys go; the size of the screen and how
// many of its pixels each picture pixel takes; and, over ssh, the program's process found
// after it started.
struct display {
  harness::x_server& x;
  int server = -1;  // the display server's process, where known
  std::string program_to_run;  // what the terminal runs: the program, or ssh
  std::vector<std::string> args, env;
  bool wayland;
  int width, height, scale;
  Window output = 0;  // on Wayland weston's window, which shows the picture and takes the keys
};

// The processes running `program` now.
std::set<int> running(const std::string& program) {
  std::set<int> pids;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(program);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    if (std::filesystem::read_symlink(entry.path() / "exe", ec) == wanted) pids.insert(std::stoi(name));
  }
  return pids;
}

bool run_once(const std::string& program, const display& d, figures& f) {
  harness::x_server& x = d.x;
  const int scale = d.scale;
  const std::set<int> before = running(program);
  const auto started = clock_type::now();
  harness::pty_session s(d.program_to_run.empty() ? program : d.program_to_run, d.args, d.env);
  if (!s.wait_for("x=", 10000)) return false;
  f.start_ms.push_back(ms_since(started));
  int pid = s.pid();
  if (!d.program_to_run.empty()) {
    pid = -1;
    for (int p : running(program))
      if (!before.count(p)) pid = p;
    if (pid < 0) return false;
  }
  // On X11 the program's own window; on Wayland weston's, and the picture somewhere on it.
  const Window w = d.wayland ? d.output : x.find("plomet");
  if (!w) return false;
  frame_watch watch(x.name(), w);
  if (!watch.ok()) return false;
  std::vector<double> bytes;
  long wrote = written(pid);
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
  watch.rests(typed);
  bytes.push_back(static_cast<double>(written(pid) - wrote));
  std::pair<int, int> origin{0, 0};
  std::vector<double> keys, program_us, server_us;
  std::optional<recording> recorded;
  recorded.emplace(f.perf_file, pid, d.server);
  for (const harness::probe& p : harness::layer_probes) {
    s.still_running_after(20);  // the terminal drained, the program back in its wait
    watch.forget();
    wrote = written(pid);
    const double program_before = cpu_us(pid), server_before = cpu_us(d.server);
    const auto pressed = watch.press();
    const auto drawn = watch.rests(pressed);
    keys.push_back(std::chrono::duration<double, std::milli>(drawn - pressed).count());
    bytes.push_back(static_cast<double>(written(pid) - wrote));
    program_us.push_back(cpu_us(pid) - program_before);
    server_us.push_back(cpu_us(d.server) - server_before);
    const bool right = poll_until([&] {
      if (d.wayland && &p == &harness::layer_probes[0]) {
        auto found = harness::find_axes(x.pixels(w, 0, 0, d.width, d.height), d.width, d.height, scale);
        if (found) origin = *found;
        return found.has_value();
      }
      return x.pixel(w, origin.first + p.x * scale, origin.second + p.y * scale) == p.rgb;
    });
    if (!right || drawn == pressed) return false;
  }
  recorded.reset();
  f.key_ms.push_back(keys);
  f.frame_bytes.push_back(bytes);
  f.program_us.push_back(program_us);
  if (d.server > 0) f.server_us.push_back(server_us);
  f.peak_mb.push_back(static_cast<double>(peak_kb(pid)) / 1024.0);
  f.runs_with_gl += maps_gl(pid);
  f.largest = largest_mappings(pid);
  s.still_running_after(20);
  watch.press();
  return s.wait_end() == 0;
}

const std::vector<std::string> x11_env = {"LC_ALL=C", "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY="};

bool run_on_x11(const std::string& program, figures& f, int width, int height, int scale) {
  harness::x_server x{width, height};
  std::vector<std::string> env = x11_env;
  env.push_back("DISPLAY=" + x.name());
  return x.ok() && run_once(program, {x, x.pid(), "", {}, env, false, width, height, scale}, f);
}
bool run_on_x11_large(const std::string& program, figures& f) { return run_on_x11(program, f, large_w, large_h, 2); }
bool run_on_x11_small(const std::string& program, figures& f) { return run_on_x11(program, f, small_w, small_h, 1); }

// As the forwarding tests run it: a server that asks for a cookie, ssh -X to an sshd of the
// run's own, the program at the other end in a terminal of its own.
bool run_over_ssh(const std::string& program, figures& f) {
  harness::x_server x(small_w, small_h, 24, {.cookie = true});
  harness::sshd server;
  if (!x.ok() || !server.ok()) return false;
  std::string command = "env";
  for (const std::string& e : x11_env) command += " " + e;
  command += " " + program;
  return run_once(program,
                  {x, x.pid(), "/usr/bin/ssh", server.ssh_args("-X", command, true),
                   {"DISPLAY=" + x.name(), "XAUTHORITY=" + x.authority()}, false, small_w, small_h, 1},
                  f);
}

// weston's output as large as the X screen, a window of 1280 x 960 as on X11; or 1024 x 768,
// where the window is 640 x 480.
bool run_on_wayland(const std::string& program, figures& f, int width, int height) {
  harness::weston w{width, height};
  if (!w.ok()) return false;
  std::vector<std::string> env = {"LC_ALL=C", "DISPLAY=", "SDL_VIDEODRIVER="};
  for (const std::string& e : w.client_environment()) env.push_back(e);
  return run_once(program, {w.x(), -1, "", {}, env, true, width, height, width / 640, w.output()}, f);
}
bool run_on_wayland_large(const std::string& program, figures& f) { return run_on_wayland(program, f, large_w, large_h); }
bool run_on_wayland_small(const std::string& program, figures& f) { return run_on_wayland(program, f, small_w, small_h); }

// ---- the figures ---------------------------------------------------------------------------

struct quartiles {
  double q1, median, q3;
};

quartiles quartiles_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto at = [&v](double q) {
    const double i = q * static_cast<double>(v.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(i);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (i - static_cast<double>(lo));
  };
  return {at(0.25), at(0.5), at(0.75)};
}

void print(const char* what, const std::vector<double>& v) {
  if (v.empty()) return;
  const quartiles q = quartiles_of(v);
  std::printf("  %-24s median %10.3f   quartiles %10.3f %10.3f   (%zu samples)\n", what, q.median, q.q1, q.q3,
              v.size());
}

// The values of this program over those of the first, paired: the same run, the same key.
void print_ratio(const char* what, const std::vector<double>& first, const std::vector<double>& v) {
  std::vector<double> r;
  for (std::size_t i = 0; i < std::min(first.size(), v.size()); ++i)
    if (first[i] > 0) r.push_back(v[i] / first[i]);
  if (r.empty()) return;
  const quartiles q = quartiles_of(r);
  std::printf("  %-24s ratio %6.3f   quartiles %6.3f %6.3f   (%zu pairs)\n", what, q.median, q.q1, q.q3, r.size());
}

std::vector<double> flat(const std::vector<std::vector<double>>& runs) {
  std::vector<double> all;
  for (const auto& r : runs) all.insert(all.end(), r.begin(), r.end());
  return all;
}

std::vector<double> totals(const std::vector<std::vector<double>>& runs) {
  std::vector<double> t;
  for (const auto& r : runs) {
    double sum = 0;
    for (double b : r) sum += b;
    t.push_back(sum);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  auto usage = [&] {
    std::fprintf(stderr, "usage: %s RUNS [--on WORDS] [--perf PREFIX] PROGRAM...\n", argv[0]);
    return 2;
  };
  if (argc < 3) return usage();
  const int runs = std::atoi(argv[1]);
  std::string on, perf_prefix;
  int first_program = 2;
  for (; first_program < argc && argv[first_program][0] == '-'; first_program += 2) {
    const std::string option = argv[first_program];
    if (first_program + 1 >= argc || (option != "--on" && option != "--perf")) return usage();
    (option == "--on" ? on : perf_prefix) = argv[first_program + 1];
  }
  if (first_program >= argc) return usage();
  struct system {
    const char* name;
    bool (*run)(const std::string&, figures&);
  };
  const system systems[] = {{"X11, a window of 1280 x 960", run_on_x11_large},
                            {"X11, a window of 640 x 480", run_on_x11_small},
                            {"X11 over ssh -X, a window of 640 x 480", run_over_ssh},
                            {"Wayland, a window of 1280 x 960", run_on_wayland_large},
                            {"Wayland, a window of 640 x 480", run_on_wayland_small}};
  const std::size_t n = std::size(systems);
  const std::size_t programs = static_cast<std::size_t>(argc - first_program);
  // As a path that means the same at the other end of ssh, whose commands start in the home
  // folder.
  std::vector<std::string> program(programs);
  for (std::size_t i = 0; i < programs; ++i)
    program[i] = std::filesystem::absolute(argv[first_program + static_cast<int>(i)]).lexically_normal();
  std::vector<figures> all(programs * n);
  auto chosen = [&](std::size_t k) { return std::string(systems[k].name).find(on) != std::string::npos; };
  for (int r = 0; r < runs; ++r)
    for (std::size_t k = 0; k < n; ++k) {
      if (!chosen(k)) continue;
      // A run counts only when every program's run of it did: the pairs stay pairs.
      std::vector<figures> round(programs);
      if (!perf_prefix.empty())
        for (std::size_t i = 0; i < programs; ++i)
          round[i].perf_file = perf_prefix + "." + std::to_string(k + 1) + "." + std::to_string(i + 1) + "." +
                               std::to_string(r + 1) + ".data";
      bool whole = true;
      for (std::size_t i = 0; i < programs; ++i)
        if (!systems[k].run(program[i], round[i])) {
          std::fprintf(stderr, "run %d of %s on %s failed\n", r + 1, program[i].c_str(), systems[k].name);
          whole = false;
        }
      if (!whole) continue;
      for (std::size_t i = 0; i < programs; ++i) {
        figures& to = all[i * n + k];
        const figures& from = round[i];
        to.start_ms.insert(to.start_ms.end(), from.start_ms.begin(), from.start_ms.end());
        to.first_ms.insert(to.first_ms.end(), from.first_ms.begin(), from.first_ms.end());
        to.peak_mb.insert(to.peak_mb.end(), from.peak_mb.begin(), from.peak_mb.end());
        to.key_ms.insert(to.key_ms.end(), from.key_ms.begin(), from.key_ms.end());
        to.frame_bytes.insert(to.frame_bytes.end(), from.frame_bytes.begin(), from.frame_bytes.end());
        to.program_us.insert(to.program_us.end(), from.program_us.begin(), from.program_us.end());
        to.server_us.insert(to.server_us.end(), from.server_us.begin(), from.server_us.end());
        to.runs_with_gl += from.runs_with_gl;
        to.largest = from.largest;
      }
    }
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t i = 0; i < programs && chosen(k); ++i) {
      const figures& f = all[i * n + k];
      const figures& first = all[k];
      std::printf("%s on %s\n", program[i].c_str(), systems[k].name);
      print("start to prompt, ms", f.start_ms);
      print("first picture, ms", f.first_ms);
      print("key to frame, ms", flat(f.key_ms));
      for (std::size_t key = 0; key < 6; ++key) {
        auto of_key = [key](const std::vector<std::vector<double>>& samples) {
          std::vector<double> t;
          for (const auto& r : samples) t.push_back(r.at(key));
          return t;
        };
        std::printf("    key %zu:", key + 1);
        const quartiles ms = quartiles_of(of_key(f.key_ms)), cpu = quartiles_of(of_key(f.program_us));
        std::printf(" %.3f ms (%.3f-%.3f), program %.0f us", ms.median, ms.q1, ms.q3, cpu.median);
        if (!f.server_us.empty()) std::printf(", server %.0f us", quartiles_of(of_key(f.server_us)).median);
        std::printf("\n");
      }
      print("bytes, seven frames", totals(f.frame_bytes));
      for (std::size_t frame = 0; frame < 7; ++frame) {
        std::vector<double> b;
        for (const auto& r : f.frame_bytes) b.push_back(r.at(frame));
        const std::string what = "  bytes, frame " + std::to_string(frame + 1);
        print(what.c_str(), b);
      }
      print("program CPU a frame, us", flat(f.program_us));
      print("server CPU a frame, us", flat(f.server_us));
      print("peak memory, MB", f.peak_mb);
      std::printf("  %-24s %d of %zu runs\n", "GL, EGL or Vulkan", f.runs_with_gl, f.peak_mb.size());
      if (i > 0) {
        print_ratio("key to frame", flat(first.key_ms), flat(f.key_ms));
        print_ratio("bytes, seven frames", totals(first.frame_bytes), totals(f.frame_bytes));
        print_ratio("program CPU a frame", flat(first.program_us), flat(f.program_us));
        print_ratio("server CPU a frame", flat(first.server_us), flat(f.server_us));
        print_ratio("peak memory", first.peak_mb, f.peak_mb);
      }
      std::printf("  largest mappings (resident KB, last run):");
      for (std::size_t m = 0; m < std::min<std::size_t>(f.largest.size(), 8); ++m)
        std::printf("%s %ld %s", m % 2 ? "" : "\n   ", f.largest[m].kb, f.largest[m].name.c_str());
      std::printf("\n");
    }
  return 0;
}
