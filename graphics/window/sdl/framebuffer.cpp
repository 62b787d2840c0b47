#include "framebuffer.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <SDL.h>

#include "graphics/window/compose.h"

namespace graphics::sdl {
namespace {

// SDL's window surface, as compose writes it: a band of rows at a time, converted from the
// scaler's 0xRRGGBB (SDL's RGB888) to the surface's format.
class surface_rows final : public pixel_rows {
 public:
  explicit surface_rows(SDL_Surface* out) : out_(out) {}

  void fill(std::span<const box> boxes, std::uint32_t rgb) override {
    const Uint32 colour = SDL_MapRGB(out_->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    for (const box& b : boxes) {
      const SDL_Rect rectangle{b.x, b.y, b.w, b.h};
      SDL_FillRect(out_, &rectangle, colour);
    }
  }

  void put(box b, std::uint32_t* pixels) override {
    auto* first = static_cast<std::uint8_t*>(out_->pixels) +
                  static_cast<std::size_t>(b.y) * static_cast<std::size_t>(out_->pitch) +
                  static_cast<std::size_t>(b.x) * out_->format->BytesPerPixel;
    SDL_ConvertPixels(b.w, b.h, SDL_PIXELFORMAT_RGB888, pixels, b.w * 4, out_->format->format, first, out_->pitch);
  }

 private:
  SDL_Surface* out_;
};

class framebuffer_window final : public sdl_window {
 public:
  framebuffer_window(sdl_video video, showing shown, bool shows_nothing)
      : sdl_window(std::move(video), shown), shows_nothing_(shows_nothing) {}

  support::result<void> open_window(const surface& picture) override {
    picture_ = &picture;
    if (support::result<void> made = make_window(); !made) return made;
    if (!SDL_GetWindowSurface(window())) return support::failed(cannot_draw());
    fit();
    return {};
  }

  bool shows_nothing() const override { return shows_nothing_; }

  void show() override {
    if (window() && !shown_) {
      SDL_ShowWindow(window());
      shown_ = true;
    }
  }

  // SDL's dummy or offscreen framebuffer is seen by nobody.
  void present(std::span<const box> changed) override {
    if (!window() || shows_nothing_) return;
    SDL_Surface* out = SDL_GetWindowSurface(window());  // made again after a resize
    if (!out) return;
    // A surface made anew holds nothing of what was drawn before.
    if (out != drawn_on_ || out->w != drawn_w_ || out->h != drawn_h_) changed = {&whole_picture, 1};
    drawn_on_ = out;
    drawn_w_ = out->w;
    drawn_h_ = out->h;
    surface_rows rows(out);
    const box all{0, 0, out->w, out->h};
    std::vector<SDL_Rect> drawn;
    for (const box& b : changed) {
      const composer::composed done = pictures_.compose(*picture_, b, out->w, out->h, all, rows);
      if (b == whole_picture) drawn.push_back({0, 0, out->w, out->h});
      else if (!is_empty(done.drawn)) drawn.push_back({done.drawn.x, done.drawn.y, done.drawn.w, done.drawn.h});
    }
    if (!drawn.empty()) SDL_UpdateWindowSurfaceRects(window(), drawn.data(), static_cast<int>(drawn.size()));
  }

  const char* lost_message() const override { return ""; }
  int descriptor() override { return -1; }
  // Without a descriptor to watch, the window's events are looked at this often.
  int poll_interval_ms() const override { return shows_nothing_ ? -1 : 10; }

 private:
  // Sizes the window for the usable part of its display, with the frame that SDL says the
  // window has round it, and places it there.
  void fit() {
    const std::optional<box> usable = usable_area();
    if (!usable) return;
    frame_extents frame;
    SDL_GetWindowBordersSize(window(), &frame.top, &frame.left, &frame.bottom, &frame.right);
    const window_place place = place_window(*usable, frame);
    take_size(place);
    SDL_SetWindowPosition(window(), place.window.x, place.window.y);
  }

  const surface* picture_ = nullptr;
  const bool shows_nothing_;  // SDL's dummy or offscreen driver
  bool shown_ = false;
  composer pictures_;
  const SDL_Surface* drawn_on_ = nullptr;  // the window's surface as last drawn on, and its size
  int drawn_w_ = 0, drawn_h_ = 0;
};

}  // namespace

std::unique_ptr<backend> make_framebuffer_window(sdl_video video, showing shown) {
  const std::string driver = video.driver();
  const bool shows_nothing = driver == "dummy" || driver == "offscreen";
  return std::make_unique<framebuffer_window>(std::move(video), shown, shows_nothing);
}

}  // namespace graphics::sdl
