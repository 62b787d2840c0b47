// An image in memory shared with the X server (MIT-SHM): the server reads its pixels from there,
// so that a present sends a request of a few bytes instead of the pixels. Only where the server
// runs on this machine (a local display name) and takes the segment when it is attached: a
// server reached over the network (ssh -X, -Y), one without the extension, or one that refuses
// the attachment has none, and the pixels go in requests instead. The attachment is waited for
// once, at set-up; a refusal then is caught by the error handlers (connection.h), and never
// reaches the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Xlib's own: only the presenting includes this header, and Xlib's with it.
#include <X11/Xlib.h>

namespace graphics::x11 {

/// True when the display name says the X server runs on this machine (":N", "unix:N"), where it
/// can see memory of this process.
bool local_display(const char* display_name);

class shared_image {
 public:
  /// A segment of `bytes`, attached to the server: nullptr where there can be none (see the
  /// header) or the server refused it.
  static std::unique_ptr<shared_image> make(Display* display, std::size_t bytes);
  shared_image(const shared_image&) = delete;
  shared_image& operator=(const shared_image&) = delete;
  /// Detaches the segment (the server lets go of it once it has read what it was sent) and
  /// frees it.
  ~shared_image();

  /// The image of w x h pixels of the visual that the segment holds from its start; nullptr when
  /// it does not fit. It stays the image until the next call.
  XImage* image(Visual* visual, int depth, int w, int h);

  /// Has the server show the part (x, y, w, h) of the image at (to_x, to_y) of `window`, and,
  /// where `tell`, tell when it has read it (an event). The image must not change until it
  /// has (done).
  void put(Window window, GC gc, int x, int y, int w, int h, int to_x, int to_y, bool tell);

  /// True when the server has read the image of the last put, as far as this connection has
  /// heard (by any event or reply that came after it): the image may be written again. Reads
  /// nothing from the connection.
  bool done() const;

  /// The segment's name on the server.
  unsigned long segment() const;

 private:
  struct state;
  explicit shared_image(std::unique_ptr<state> s);
  std::unique_ptr<state> state_;
};

}  // namespace graphics::x11
