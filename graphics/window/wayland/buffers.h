// The window's pixels on Wayland: two buffers in shared memory, so that one can be drawn while
// the compositor still reads the other, each holding the whole picture composed (compose.h):
// as place_picture puts it, at a whole scale or scaled down, centred on black.
#pragma once

#include <cstdint>

#include "graphics/picture/surface.h"
#include "graphics/window/compose.h"

struct wl_buffer;
struct wl_shm;

namespace graphics::wayland {

class buffers {
 public:
  buffers() = default;
  buffers(const buffers&) = delete;
  buffers& operator=(const buffers&) = delete;
  ~buffers() { release_all(); }

  /// Draws `picture` into a buffer of width x height pixels that the compositor is not
  /// reading, and returns it; nullptr when both are in use (the compositor releases one when
  /// it has the next) or the memory cannot be had.
  wl_buffer* draw(wl_shm* shm, const surface& picture, int width, int height);

  /// Frees both buffers.
  void release_all();

 private:
  struct slot {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool busy = false;  // attached, and not yet released by the compositor
  };
  static void released(void* data, wl_buffer* buffer);
  bool make(slot& s, wl_shm* shm, int width, int height);
  static void free_slot(slot& s);
  void draw_into(const slot& s, const surface& picture);
  slot slots_[2];
  composer pictures_;
};

}  // namespace graphics::wayland
