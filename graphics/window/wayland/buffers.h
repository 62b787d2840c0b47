// The window's pixels on Wayland: two buffers in shared memory, so that one can be drawn while
// the compositor still reads the other, each holding the whole picture composed (compose.h):
// as place_picture puts it, at a whole scale or scaled down, centred on black. Each buffer is
// brought up to date by drawing only what changed since it was last drawn, straight into it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

  /// Parts of the picture changed (boxes of it): the buffers are to show them.
  void changed(std::span<const box> parts);

  /// A buffer, and the parts of its pixels that differ from those of the buffer handed out
  /// before.
  struct drawn {
    wl_buffer* buffer = nullptr;
    std::vector<box> changed;
  };

  /// Brings a buffer of width x height pixels that the compositor is not reading up to date
  /// with `picture`, and returns it; no buffer when both are in use (the compositor releases
  /// one when it has the next) or the memory cannot be had.
  drawn draw(wl_shm* shm, const surface& picture, int width, int height);

  /// Frees both buffers.
  void release_all();

 private:
  struct slot {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool busy = false;  // attached, and not yet released by the compositor
    std::vector<box> owed;  // the parts of the picture that changed since it was drawn
  };
  static void released(void* data, wl_buffer* buffer);
  bool make(slot& s, wl_shm* shm, int width, int height);
  static void free_slot(slot& s);
  void draw_into(slot& s, const surface& picture);
  slot slots_[2];
  std::vector<box> unshown_;  // the parts of the picture changed since a buffer was last handed out
  int handed_width_ = 0, handed_height_ = 0;  // that buffer's size
  composer pictures_;
};

}  // namespace graphics::wayland
