// What a key press costs plomet --terminal: the finished scene made into what the terminal is
// sent (sixel, the kitty protocol's PNG, character cells) and written, and how many bytes that
// is; over a link of 1 Mbit/s a frame takes its bytes x 8 microseconds. The terminal is a
// stand-in that answers the queries as each kind of terminal does and writes the frames to
// /dev/null, so that what is timed is plomet's own part.
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "graphics/graphics.h"
#include "graphics/window/terminal/screen.h"
#include "graphics/window/terminal_port.h"
#include "plomet/graph.h"
#include "plomet/scene_fixture.h"

namespace {

// A terminal of `size` that answers the queries with `answer`, whose screen is /dev/null.
class stand_in final : public graphics::terminal_port {
 public:
  stand_in(graphics::terminal_size size, std::string answer)
      : size_(size), answer_(std::move(answer)), null_(open("/dev/null", O_WRONLY | O_CLOEXEC)) {}
  ~stand_in() { close(null_); }
  bool is_terminal() const override { return true; }
  bool writes_utf8() const override { return true; }
  graphics::terminal_size size() const override { return size_; }
  void write(std::string_view bytes) override {
    last_ = bytes.size();
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t w = ::write(null_, bytes.data() + done, bytes.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
  }
  asked ask(std::string_view, graphics::answer_reader& reader, int) override {
    std::string typed;
    return reader.take(answer_, typed) ? asked::answered : asked::timed_out;
  }
  int resize_descriptor() override { return -1; }
  bool take_resizes() override { return false; }
  std::size_t last_frame() const { return last_; }

 private:
  graphics::terminal_size size_;
  std::string answer_;
  int null_;
  std::size_t last_ = 0;
};

// The finished scene on the surface, once.
const graphics::surface& finished_scene() {
  static const bool drawn = [] {
    fill_scene(7.269767f);
    answering_keys instant;
    console::set_key_source(&instant);
    graph();
    console::set_key_source(nullptr);
    return true;
  }();
  (void)drawn;
  return graphics::drawing_surface();
}

// One key's frame for a terminal of `size` that answers `answer`: the bytes, and at 1 Mbit/s.
void frame(benchmark::State& state, graphics::terminal_size size, const char* answer) {
  const graphics::surface& picture = finished_scene();
  setenv("TERM", "xterm-256color", 1);
  stand_in terminal(size, answer);
  std::unique_ptr<graphics::backend> screen = graphics::terminal::make_screen(terminal);
  if (!screen->open_window(picture)) return state.SkipWithError("the stand-in was refused");
  screen->show();  // the first wait leaves the report; the second draws
  for (auto _ : state) screen->show();
  state.counters["bytes"] = static_cast<double>(terminal.last_frame());
  state.counters["ms_at_1Mbit"] = static_cast<double>(terminal.last_frame()) * 8 / 1000.0;
}

// 100 x 40 cells of 10 x 20 pixels: the picture at 1:1.
const graphics::terminal_size roomy{100, 40, 1000, 800};

void BM_sixel(benchmark::State& state) { frame(state, roomy, "\x1b[?62;4c"); }
void BM_kitty(benchmark::State& state) { frame(state, roomy, "\x1b_Gi=31;OK\x1b\\\x1b[?62c"); }
// 50 x 20 cells of 10 x 20: the picture scaled down to 500 x 375.
void BM_sixel_scaled(benchmark::State& state) { frame(state, {50, 20, 500, 400}, "\x1b[?62;4c"); }
void BM_cells_80x24(benchmark::State& state) { frame(state, {80, 24}, "\x1b[?1;2c"); }
void BM_cells_200x60(benchmark::State& state) { frame(state, {200, 60}, "\x1b[?1;2c"); }

BENCHMARK(BM_sixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kitty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sixel_scaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cells_80x24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cells_200x60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
