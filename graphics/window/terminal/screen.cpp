#include "screen.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "abilities.h"
#include "cells.h"
#include "graphics/picture/png.h"
#include "graphics/window/fit.h"
#include "graphics/window/scaling.h"
#include "kitty.h"
#include "sixel.h"

namespace graphics::terminal {
namespace {

// The palette colour an averaged colour of the scaled picture is shown as in a sixel of the
// 16 colours: the one it is a share of (a line that covers a quarter of a shown pixel is that
// line's colour), black where no colour has a share of a quarter.
std::uint8_t palette_share(std::uint32_t averaged) {
  const double p[3] = {static_cast<double>(averaged >> 16 & 0xFF), static_cast<double>(averaged >> 8 & 0xFF),
                       static_cast<double>(averaged & 0xFF)};
  int best = 0;
  double best_distance = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
  for (int c = 1; c < 16; ++c) {
    const rgb q = palette_rgb(c);
    const double v[3] = {static_cast<double>(q.red), static_cast<double>(q.green), static_cast<double>(q.blue)};
    const double t = std::min(1.0, (p[0] * v[0] + p[1] * v[1] + p[2] * v[2]) / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    if (t < 0.25) continue;
    double d = 0;
    for (int k = 0; k < 3; ++k) d += (p[k] - t * v[k]) * (p[k] - t * v[k]);
    if (d < best_distance) best = c, best_distance = d;
  }
  return static_cast<std::uint8_t>(best);
}

class screen final : public backend {
 public:
  explicit screen(terminal_port& port) : port_(port) {}

  support::result<void> open_window(const surface& picture) override {
    if (!port_.is_terminal()) return support::failed("cannot draw in the terminal: standard output is not a terminal");
    const char* term = std::getenv("TERM");
    if (!term || !*term) return support::failed("cannot draw in the terminal: TERM is not set");
    if (std::strcmp(term, "dumb") == 0)
      return support::failed("cannot draw in the terminal: TERM=dumb, a terminal that cannot place the cursor");
    picture_ = &picture;
    linux_console_ = std::strncmp(term, "linux", 5) == 0;
    const terminal_size size = port_.size();
    answers said;
    port_.ask(queries(size.width <= 0 || size.height <= 0), said, answer_ms);
    abilities_ = said.said();
    // The size of a cell in pixels, for the sizes to come: the terminal's own word, else the
    // text area it gave over its cells.
    if (size.columns > 0 && size.rows > 0) {
      const int w = size.width > 0 ? size.width : abilities_.width;
      const int h = size.height > 0 ? size.height : abilities_.height;
      cell_w_ = static_cast<double>(w) / size.columns;
      cell_h_ = static_cast<double>(h) / size.rows;
    }
    return {};
  }

  bool has_keys() const override { return false; }

  // The first wait shows the report as the program wrote it, as text on the terminal: the
  // picture takes its place from the second on, with the axes.
  void show() override { ++waits_; }

  void set_title(const char*) override {}

  // The terminal is sent the whole picture every time, however little of it changed.
  void present(std::span<const box>) override { redraw(); }

  void redraw() {
    if (!picture_ || waits_ < 2) return;
    terminal_size size = port_.size();
    if (size.width <= 0 || size.height <= 0) {
      size.width = static_cast<int>(std::lround(cell_w_ * size.columns));
      size.height = static_cast<int>(std::lround(cell_h_ * size.rows));
    }
    std::string frame;
    const bool anew = !drawn_ || size.columns != last_.columns || size.rows != last_.rows ||
                      size.width != last_.width || size.height != last_.height;
    if (anew) {
      if (drawn_ && kitty_shown_) frame += kitty_delete();
      frame += "\x1b[H\x1b[2J";
    }
    frame += "\x1b[H";
    const int below = draw(size, frame);
    frame += "\x1b[" + std::to_string(below + 1) + ";1H";
    port_.write(frame);
    drawn_ = true;
    last_ = size;
  }

  support::key_news take_events() override {
    if (port_.take_resizes()) redraw();
    return support::key_news::nothing;
  }

  const char* lost_message() const override { return ""; }
  int descriptor() override { return port_.resize_descriptor(); }

 private:
  // Adds the picture for a terminal of `size` to `frame`; returns the rows it takes.
  int draw(const terminal_size& size, std::string& frame) {
    const bool pixels = (abilities_.kitty || abilities_.sixel) && size.width > 0 && size.height > 0 &&
                        size.columns > 0 && size.rows > 1;
    if (!pixels) {
      const cell_grid grid = cells_for(size);
      frame += draw_cells(*picture_, grid,
                          !port_.writes_utf8() ? cell_kind::whole
                          : linux_console_     ? cell_kind::halves
                                               : cell_kind::quadrants);
      return grid.rows;
    }
    // The text area but its last row, which the cursor keeps.
    const double cell_h = static_cast<double>(size.height) / size.rows;
    const int room_w = size.width, room_h = static_cast<int>(cell_h * (size.rows - 1));
    const bool whole = room_w >= width && room_h >= height;
    const box shown = whole ? box{0, 0, width, height} : place_picture(room_w, room_h);
    if (shown.w <= 0 || shown.h <= 0) return 0;
    if (abilities_.kitty) {
      kitty_shown_ = true;
      support::result<std::string> png = whole ? encode_png(*picture_) : encode_png(shown.w, shown.h, scaled(shown));
      if (png) frame += kitty_png(png.value());
    } else if (whole) {
      frame += encode_sixel({width, height, {&picture_->pixels[0][0], static_cast<std::size_t>(width * height)},
                             palette_colours});
    } else {
      const std::vector<std::uint32_t> averaged = scaled(shown);
      std::vector<std::uint8_t> indices(averaged.size());
      std::unordered_map<std::uint32_t, std::uint8_t> seen;
      for (std::size_t i = 0; i < averaged.size(); ++i) {
        auto [at, fresh] = seen.try_emplace(averaged[i], 0);
        if (fresh) at->second = palette_share(averaged[i]);
        indices[i] = at->second;
      }
      frame += encode_sixel({shown.w, shown.h, indices, palette_colours});
    }
    return static_cast<int>(std::ceil(shown.h / cell_h));
  }

  // The picture at the size of `shown`, area-averaged as a small window shows it.
  std::vector<std::uint32_t> scaled(const box& shown) {
    scaled_.resize(shown.w, shown.h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(shown.w) * static_cast<std::size_t>(shown.h));
    scaled_.part(*picture_, 0, shown.w, 0, shown.h, pixels.data());
    return pixels;
  }

  terminal_port& port_;
  const surface* picture_ = nullptr;
  abilities abilities_;
  bool linux_console_ = false;
  double cell_w_ = 0, cell_h_ = 0;  // a cell in pixels, 0 where the terminal does not say
  int waits_ = 0;
  bool drawn_ = false;
  bool kitty_shown_ = false;
  terminal_size last_;  // the size the picture was last drawn for
  scaled_picture scaled_;
};

}  // namespace

std::unique_ptr<backend> make_screen(terminal_port& port) { return std::make_unique<screen>(port); }

}  // namespace graphics::terminal
