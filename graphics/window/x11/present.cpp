#include "present.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "desktop.h"
#include "graphics/window/compose.h"

namespace graphics::x11 {
namespace {

// How a colour becomes a pixel value of the visual: each channel's top bits at its mask.
struct channel {
  int shift = 0, bits = 0;
  channel() = default;
  explicit channel(unsigned long mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = std::popcount(mask);
  }
  unsigned long place(std::uint32_t value8) const {
    const unsigned long v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return v << shift;
  }
};

bool little_endian() { return std::endian::native == std::endian::little; }

// Pixels of the window's visual can be written: true colour of 15 bits or more.
bool writable(const XWindowAttributes& a) {
  return (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) && a.depth >= 15;
}

}  // namespace

struct presenter::state final : pixel_rows {
  Display* display;
  Window window;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  channel red, green, blue;
  bool direct = false;      // 32-bit pixels in this machine's byte order, 8 bits a channel as 0xRRGGBB
  composer pictures;        // the picture at the size it is sent, a band of rows at a time
  std::vector<char> image;  // a band in the visual's layout, where not direct
  bool clipped = false;

  state(Display* d, Window w) : display(d), window(w) {}

  bool prepare(const XWindowAttributes& a) {
    if (gc && visual == a.visual && depth == a.depth) return true;
    if (!writable(a)) return false;
    if (!gc) gc = XCreateGC(display, window, 0, nullptr);
    visual = a.visual;
    depth = a.depth;
    red = channel(a.visual->red_mask);
    green = channel(a.visual->green_mask);
    blue = channel(a.visual->blue_mask);
    XImage* probe = XCreateImage(display, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
    direct = probe && probe->bits_per_pixel == 32 && probe->byte_order == (little_endian() ? LSBFirst : MSBFirst) &&
             a.visual->red_mask == 0xFF0000 && a.visual->green_mask == 0xFF00 && a.visual->blue_mask == 0xFF;
    if (probe) XDestroyImage(probe);
    return true;
  }

  unsigned long pixel_of(std::uint32_t rgb) const {
    return red.place(rgb >> 16 & 0xFF) | green.place(rgb >> 8 & 0xFF) | blue.place(rgb & 0xFF);
  }

  // The server fills them, however large the window is.
  void fill(std::span<const box> boxes, std::uint32_t rgb) override {
    std::vector<XRectangle> rectangles;
    for (const box& b : boxes)
      rectangles.push_back({static_cast<short>(b.x), static_cast<short>(b.y), static_cast<unsigned short>(b.w),
                            static_cast<unsigned short>(b.h)});
    XSetForeground(display, gc, pixel_of(rgb));
    XFillRectangles(display, window, gc, rectangles.data(), static_cast<int>(rectangles.size()));
  }

  void put(box b, std::uint32_t* pixels) override {
    XImage* band = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                static_cast<unsigned>(b.w), static_cast<unsigned>(b.h), 32, 0);
    if (!band) return;
    if (direct) {
      band->data = reinterpret_cast<char*>(pixels);
    } else {
      const std::size_t stride = static_cast<std::size_t>(b.w);
      image.resize(static_cast<std::size_t>(band->bytes_per_line) * static_cast<std::size_t>(b.h));
      band->data = image.data();
      for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x)
          XPutPixel(band, x, y, pixel_of(pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]));
    }
    XPutImage(display, window, gc, band, 0, 0, b.x, b.y, static_cast<unsigned>(b.w), static_cast<unsigned>(b.h));
    band->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(band);
  }
};

bool can_present(Display* display, Window window) {
  XWindowAttributes a;
  return XGetWindowAttributes(display, window, &a) && writable(a);
}

presenter::presenter(Display* display, Window window) : state_(std::make_unique<state>(display, window)) {}

presenter::~presenter() {
  if (state_->gc) XFreeGC(state_->display, state_->gc);
}

void presenter::present(const surface& picture) {
  state& s = *state_;
  XWindowAttributes a;
  if (!XGetWindowAttributes(s.display, s.window, &a) || !s.prepare(a)) return;
  // The picture where the window lies on its screen.
  const box where = on_screen(s.display, s.window, a.root, a.width, a.height);
  const box screen{-where.x, -where.y, WidthOfScreen(a.screen), HeightOfScreen(a.screen)};
  const composer::composed done = s.pictures.compose(picture, whole_picture, a.width, a.height, screen, s);
  s.clipped = done.drawn.w < done.damaged.w || done.drawn.h < done.damaged.h;
  XFlush(s.display);
}

bool presenter::clipped() const { return state_->clipped; }

}  // namespace graphics::x11
