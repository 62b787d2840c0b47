#include "buffers.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "graphics/picture/palette.h"
#include "graphics/window/fit.h"

namespace graphics::wayland {

// The picture where place_picture puts it in the buffer, black around it. XRGB8888 is the
// scaler's 0xRRGGBB, so its rows go straight into the buffer's.
void buffers::draw_into(const slot& s, const surface& picture) {
  const box at = place_picture(s.width, s.height);
  const std::size_t stride = static_cast<std::size_t>(s.width);
  std::fill(s.pixels, s.pixels + stride * static_cast<std::size_t>(s.height), palette[0] & 0xFFFFFF);
  if (at.w <= 0 || at.h <= 0) return;
  scaled_.resize(at.w, at.h);
  std::uint32_t* first = s.pixels + static_cast<std::size_t>(at.y) * stride + static_cast<std::size_t>(at.x);
  for (int row = 0; row < at.h; ++row) scaled_.part(picture, 0, at.w, row, 1, first + static_cast<std::size_t>(row) * stride);
}

void buffers::released(void* data, wl_buffer*) { static_cast<slot*>(data)->busy = false; }

bool buffers::make(slot& s, wl_shm* shm, int w, int h) {
  const int stride = w * 4;
  const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
  const int fd = memfd_create("plomet-window", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* memory = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(size)) == 0)
    memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
  s.buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  static const wl_buffer_listener listener = {released};
  wl_buffer_add_listener(s.buffer, &listener, &s);
  s.pixels = static_cast<std::uint32_t*>(memory);
  s.width = w;
  s.height = h;
  s.busy = false;
  return true;
}

void buffers::free_slot(slot& s) {
  if (s.buffer) wl_buffer_destroy(s.buffer);
  if (s.pixels) munmap(s.pixels, static_cast<std::size_t>(s.width) * 4 * static_cast<std::size_t>(s.height));
  s = slot{};
}

wl_buffer* buffers::draw(wl_shm* shm, const surface& picture, int w, int h) {
  // A free buffer of the right size, else any free one, made anew at that size.
  slot* free = nullptr;
  for (slot& s : slots_)
    if (!s.busy && (!free || (s.width == w && s.height == h))) free = &s;
  if (!free) return nullptr;
  if (free->width != w || free->height != h || !free->buffer) {
    free_slot(*free);
    if (!make(*free, shm, w, h)) return nullptr;
  }
  draw_into(*free, picture);
  free->busy = true;
  return free->buffer;
}

void buffers::release_all() {
  for (slot& s : slots_) free_slot(s);
}

}  // namespace graphics::wayland
