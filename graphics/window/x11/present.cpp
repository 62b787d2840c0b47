#include "present.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "connection.h"
#include "desktop.h"
#include "graphics/window/compose.h"
#include "shared_image.h"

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

// How long a present waits at most, after the last of its requests went out, for the server
// to read enough of them that the next fits; one that reads nothing meanwhile (stopped, or far
// away) has the rest sent later.
constexpr int wait_for_server_ms = 2;

// The window's visual, as the presenting writes its pixels.
struct pixel_layout {
  Visual* visual = nullptr;
  int depth = 0;
  channel red, green, blue;
  bool direct = false;  // 32-bit pixels in this machine's byte order, 8 bits a channel as 0xRRGGBB

  unsigned long pixel_of(std::uint32_t rgb) const {
    return red.place(rgb >> 16 & 0xFF) | green.place(rgb >> 8 & 0xFF) | blue.place(rgb & 0xFF);
  }

  // The pixels of a band, row by row, into an image of the visual at (x, y).
  void convert(box b, const std::uint32_t* pixels, XImage* image, int x, int y) const {
    const std::size_t stride = static_cast<std::size_t>(b.w);
    for (int r = 0; r < b.h; ++r)
      for (int c = 0; c < b.w; ++c)
        XPutPixel(image, x + c, y + r, pixel_of(pixels[static_cast<std::size_t>(r) * stride + static_cast<std::size_t>(c)]));
  }
};

// The window's pixels as compose writes them; the server fills the boxes of one colour,
// however large the window is.
class window_rows : public pixel_rows {
 public:
  window_rows(Display* display, Window window, GC gc, const pixel_layout& layout)
      : display_(display), window_(window), gc_(gc), layout_(layout) {}

  void fill(std::span<const box> boxes, std::uint32_t rgb) override {
    std::vector<XRectangle> rectangles;
    for (const box& b : boxes)
      if (!is_empty(b))
        rectangles.push_back({static_cast<short>(b.x), static_cast<short>(b.y), static_cast<unsigned short>(b.w),
                              static_cast<unsigned short>(b.h)});
    if (rectangles.empty()) return;
    XSetForeground(display_, gc_, layout_.pixel_of(rgb));
    XFillRectangles(display_, window_, gc_, rectangles.data(), static_cast<int>(rectangles.size()));
  }

 protected:
  ~window_rows() = default;
  Display* display_;
  Window window_;
  GC gc_;
  const pixel_layout& layout_;
};

// Through the connection: a band at a time in a PutImage request.
class request_rows final : public window_rows {
 public:
  request_rows(Display* display, Window window, GC gc, const pixel_layout& layout, std::vector<char>& converted)
      : window_rows(display, window, gc, layout), converted_(converted) {}

  void put(box b, std::uint32_t* pixels) override {
    XImage* band = XCreateImage(display_, layout_.visual, static_cast<unsigned>(layout_.depth), ZPixmap, 0, nullptr,
                                static_cast<unsigned>(b.w), static_cast<unsigned>(b.h), 32, 0);
    if (!band) return;
    if (layout_.direct) {
      band->data = reinterpret_cast<char*>(pixels);
    } else {
      converted_.resize(static_cast<std::size_t>(band->bytes_per_line) * static_cast<std::size_t>(b.h));
      band->data = converted_.data();
      layout_.convert(b, pixels, band, 0, 0);
    }
    XPutImage(display_, window_, gc_, band, 0, 0, b.x, b.y, static_cast<unsigned>(b.w), static_cast<unsigned>(b.h));
    band->data = nullptr;  // ours, not Xlib's to free
    XDestroyImage(band);
  }

 private:
  std::vector<char>& converted_;
};

// Into the shared image, which holds the part `held` of the window: written in place where the
// visual's pixels are compose's own, converted otherwise. The server reads it when told to.
class shared_rows final : public window_rows {
 public:
  shared_rows(Display* display, Window window, GC gc, const pixel_layout& layout, XImage* image, box held)
      : window_rows(display, window, gc, layout), image_(image), held_(held) {}

  std::uint32_t* direct(box b, std::size_t& stride) override {
    if (!layout_.direct) return nullptr;
    stride = static_cast<std::size_t>(image_->bytes_per_line) / 4;
    return reinterpret_cast<std::uint32_t*>(image_->data) + static_cast<std::size_t>(b.y - held_.y) * stride +
           static_cast<std::size_t>(b.x - held_.x);
  }

  void put(box b, std::uint32_t* pixels) override { layout_.convert(b, pixels, image_, b.x - held_.x, b.y - held_.y); }

 private:
  XImage* image_;
  box held_;
};

}  // namespace

struct presenter::state {
  Display* display;
  Window window;
  GC gc = nullptr;
  pixel_layout layout;
  composer pictures;  // the picture at the size it is sent
  std::vector<char> converted;  // a band in the visual's layout, where not direct

  // The window as last asked for: its size, and the part of it on its screen.
  bool known = false;
  int w = 0, h = 0;
  box screen;
  bool clipped = false;

  // What is still to be sent: boxes of the picture; and, in requests, how far they went: the
  // boxes before next_box, and of that one the target's rows before next_row (-1: none).
  std::vector<box> owed;
  std::size_t next_box = 0;
  int next_row = -1;

  carrier by = carrier::shared_memory;
  std::unique_ptr<shared_image> shared;
  XImage* image = nullptr;  // the shared image as the part `held` of the window
  box held;

  state(Display* d, Window to) : display(d), window(to) {}

  // Asks for the window's geometry and visual; false when the window is gone or cannot be
  // drawn in.
  bool ask() {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a) || !writable(a)) return false;
    if (!gc) gc = XCreateGC(display, window, 0, nullptr);
    if (layout.visual != a.visual || layout.depth != a.depth) {
      layout.visual = a.visual;
      layout.depth = a.depth;
      layout.red = channel(a.visual->red_mask);
      layout.green = channel(a.visual->green_mask);
      layout.blue = channel(a.visual->blue_mask);
      XImage* probe = XCreateImage(display, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
      layout.direct = probe && probe->bits_per_pixel == 32 &&
                      probe->byte_order == (little_endian() ? LSBFirst : MSBFirst) && a.visual->red_mask == 0xFF0000 &&
                      a.visual->green_mask == 0xFF00 && a.visual->blue_mask == 0xFF;
      if (probe) XDestroyImage(probe);
    }
    // The picture where the window lies on its screen.
    w = a.width;
    h = a.height;
    const box where = on_screen(display, window, a.root, a.width, a.height);
    screen = {-where.x, -where.y, WidthOfScreen(a.screen), HeightOfScreen(a.screen)};
    known = true;
    clipped = false;
    hold_shown_part();
    return true;
  }

  // The shared image made to hold what the window shows of the picture, where shared memory
  // is had; otherwise the pixels go in requests from now on.
  void hold_shown_part() {
    if (by != carrier::shared_memory) return;
    held = overlap(place_picture(w, h), screen);
    if (is_empty(held)) return;
    // A visual's pixel takes at most 4 bytes, rows padded to 4 bytes.
    const std::size_t bytes = static_cast<std::size_t>(held.w) * static_cast<std::size_t>(held.h) * 4;
    image = shared ? shared->image(layout.visual, layout.depth, held.w, held.h) : nullptr;
    if (!image) {
      shared.reset();
      shared = shared_image::make(display, bytes);
      image = shared ? shared->image(layout.visual, layout.depth, held.w, held.h) : nullptr;
    }
    if (!image) give_up_shared_memory();
  }

  void give_up_shared_memory() {
    image = nullptr;
    shared.reset();
    by = carrier::requests;
  }

  void send(const surface& picture) {
    if (!known) {
      if (!ask()) return;
      owe_all();
    }
    if (by == carrier::shared_memory && shared_memory_refused()) {
      // The server took the segment and then refused a put: everything again, the other way.
      give_up_shared_memory();
      owe_all();
    }
    if (owed.empty()) return;
    const box at = place_picture(w, h);
    for (const box& b : owed) {
      const box shown = shown_box(b, at);
      clipped = clipped || overlap(shown, screen) != shown;
    }
    if (by == carrier::shared_memory && !is_empty(held))
      send_shared(picture);
    else
      send_requests(picture);
    XFlush(display);
  }

  void owe_all() {
    owed.assign(1, whole_picture);
    next_box = 0;
    next_row = -1;
  }

  void paid() {
    owed.clear();
    next_box = 0;
    next_row = -1;
  }

  // A request for each part that changed, read by the server from the shared image, once it
  // has read those before (a present that comes sooner is sent when it has).
  void send_shared(const surface& picture) {
    if (!shared->done()) return;
    shared_rows rows(display, window, gc, layout, image, held);
    std::vector<box> drawn;
    for (const box& b : owed) {
      const composer::composed done = pictures.compose(picture, b, w, h, screen, rows);
      if (!is_empty(done.drawn)) drawn.push_back(done.drawn);
    }
    paid();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const box& d = drawn[i];
      shared->put(window, gc, d.x - held.x, d.y - held.y, d.w, d.h, d.x, d.y, i + 1 == drawn.size());
    }
  }

  // The rows that show what changed, part after part, top to bottom, as many at a time as the
  // connection takes; when it takes no more within a moment, the rest waits for the next
  // present.
  void send_requests(const surface& picture) {
    request_rows rows(display, window, gc, layout, converted);
    const box at = place_picture(w, h);
    for (; next_box < owed.size(); ++next_box, next_row = -1) {
      const box& part = owed[next_box];
      // The black round the picture, where owed, once for the part: the bands leave it as it is.
      if (next_row == -1) fill_round_picture(part, w, h, rows);
      const box sent = overlap(shown_box(part, at), screen);
      if (is_empty(sent)) continue;
      const std::size_t row_bytes = static_cast<std::size_t>(sent.w) * 4 + 64;
      int row = std::max(next_row, sent.y);
      while (row < sent.y + sent.h) {
        std::size_t room = room_to_send(display);
        if (room < row_bytes) {
          if (!wait_for_room(display, row_bytes, wait_for_server_ms)) {
            next_row = row;
            return;
          }
          room = room_to_send(display);
        }
        const int n = std::clamp(static_cast<int>(room / row_bytes), 1, sent.y + sent.h - row);
        pictures.draw(picture, part, w, h, {sent.x, row, sent.w, n}, rows);
        row += n;
      }
    }
    paid();
  }
};

bool can_present(Display* display, Window window) {
  XWindowAttributes a;
  return XGetWindowAttributes(display, window, &a) && writable(a);
}

presenter::presenter(Display* display, Window window) : state_(std::make_unique<state>(display, window)) {}

presenter::~presenter() {
  state_->image = nullptr;
  state_->shared.reset();
  if (state_->gc) XFreeGC(state_->display, state_->gc);
}

void presenter::present(const surface& picture, std::span<const box> changed) {
  state& s = *state_;
  // What changed again of what was sent so far is sent again by the parts added after it; the
  // parts gathered into one start it all again.
  const std::size_t before = s.owed.size();
  gather(s.owed, changed);
  if (s.owed.size() < before) {
    s.next_box = 0;
    s.next_row = -1;
  }
  s.send(picture);
}

void presenter::repaint(const surface& picture) {
  state_->known = false;
  state_->send(picture);
}

bool presenter::behind() const {
  const state& s = *state_;
  return !s.owed.empty() || (s.by == carrier::shared_memory && s.shared && shared_memory_refused());
}

bool presenter::clipped() const { return state_->clipped; }

carrier presenter::carried_by() const { return state_->by; }

unsigned long presenter::shared_segment() const { return state_->shared ? state_->shared->segment() : 0; }

}  // namespace graphics::x11
