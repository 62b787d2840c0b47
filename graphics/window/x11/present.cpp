#include "present.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "desktop.h"
#include "graphics/picture/surface.h"
#include "graphics/window/fit.h"
#include "graphics/window/scaling.h"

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

struct presenting {
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  channel red, green, blue;
  bool direct = false;  // 32-bit pixels in this machine's byte order, 8 bits a channel as 0xRRGGBB
  scaled_picture scaled;   // the picture at the size it is sent, a band of rows at a time
  std::vector<char> image;  // a band in the visual's layout, where not direct
  bool clipped = false;
};

presenting state;

bool little_endian() { return std::endian::native == std::endian::little; }

// Pixels of the window's visual can be written: true colour of 15 bits or more.
bool writable(const XWindowAttributes& a) {
  return (a.visual->c_class == TrueColor || a.visual->c_class == DirectColor) && a.depth >= 15;
}

bool prepare(Display* d, Window w, const XWindowAttributes& a) {
  if (state.gc && state.visual == a.visual && state.depth == a.depth) return true;
  if (!writable(a)) return false;
  if (!state.gc) state.gc = XCreateGC(d, w, 0, nullptr);
  state.visual = a.visual;
  state.depth = a.depth;
  state.red = channel(a.visual->red_mask);
  state.green = channel(a.visual->green_mask);
  state.blue = channel(a.visual->blue_mask);
  XImage* probe = XCreateImage(d, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
  state.direct = probe && probe->bits_per_pixel == 32 &&
                 probe->byte_order == (little_endian() ? LSBFirst : MSBFirst) &&
                 a.visual->red_mask == 0xFF0000 && a.visual->green_mask == 0xFF00 && a.visual->blue_mask == 0xFF;
  if (probe) XDestroyImage(probe);
  return true;
}

unsigned long pixel_of(std::uint32_t rgb) {
  return state.red.place(rgb >> 16 & 0xFF) | state.green.place(rgb >> 8 & 0xFF) | state.blue.place(rgb & 0xFF);
}

// Sends the part `part` of the scaled picture, which lies at `at` in the window.
void send(Display* d, Window w, const surface& picture, box at, box part) {
  const std::size_t stride = static_cast<std::size_t>(part.w);
  state.scaled.in_bands(picture, part.x, part.w, part.y, part.h, [&](int row, int rows, std::uint32_t* band) {
    XImage* image = XCreateImage(d, state.visual, static_cast<unsigned>(state.depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(part.w), static_cast<unsigned>(rows), 32, 0);
    if (!image) return;
    if (state.direct) {
      image->data = reinterpret_cast<char*>(band);
    } else {
      state.image.resize(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(rows));
      image->data = state.image.data();
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < part.w; ++x)
          XPutPixel(image, x, y, pixel_of(band[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)]));
    }
    XPutImage(d, w, state.gc, image, 0, 0, at.x + part.x, at.y + row, static_cast<unsigned>(part.w),
              static_cast<unsigned>(rows));
    image->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(image);
  });
}

}  // namespace

bool can_present(Display* display, Window window) {
  XWindowAttributes a;
  return XGetWindowAttributes(display, window, &a) && writable(a);
}

void present(Display* d, Window w, const surface& picture) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || !prepare(d, w, a)) return;
  const box at = place_picture(a.width, a.height);
  state.scaled.resize(at.w, at.h);

  // Black round the picture: the server fills it, however large the window is.
  XSetForeground(d, state.gc, pixel_of(0));
  const XRectangle around[] = {
      {0, 0, static_cast<unsigned short>(a.width), static_cast<unsigned short>(at.y)},
      {0, static_cast<short>(at.y + at.h), static_cast<unsigned short>(a.width),
       static_cast<unsigned short>(a.height - at.y - at.h)},
      {0, static_cast<short>(at.y), static_cast<unsigned short>(at.x), static_cast<unsigned short>(at.h)},
      {static_cast<short>(at.x + at.w), static_cast<short>(at.y),
       static_cast<unsigned short>(a.width - at.x - at.w), static_cast<unsigned short>(at.h)},
  };
  XFillRectangles(d, w, state.gc, const_cast<XRectangle*>(around), 4);

  // The picture, where the window lies on its screen.
  const box where = on_screen(d, w, a.root, a.width, a.height);
  const int left = std::max(0, -where.x - at.x), top = std::max(0, -where.y - at.y);
  const int right = std::min(at.w, WidthOfScreen(a.screen) - where.x - at.x);
  const int bottom = std::min(at.h, HeightOfScreen(a.screen) - where.y - at.y);
  const box part{left, top, right - left, bottom - top};
  state.clipped = part.w < at.w || part.h < at.h;
  if (part.w > 0 && part.h > 0) send(d, w, picture, at, part);
  XFlush(d);
}

bool clipped() { return state.clipped; }

void end_presenting(Display* display) {
  if (state.gc) XFreeGC(display, state.gc);
  state = presenting{};
}

}  // namespace graphics::x11
