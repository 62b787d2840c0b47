#include "buffers.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace graphics::wayland {

void buffers::draw_into(slot& s, const surface& picture) {
  // XRGB8888 is compose's 0xRRGGBB: compose writes the buffer's rows itself.
  rows_in_memory rows(s.pixels, static_cast<std::size_t>(s.width));
  for (const box& b : s.owed) pictures_.compose(picture, b, s.width, s.height, {0, 0, s.width, s.height}, rows);
  s.owed.clear();
}

void buffers::changed(std::span<const box> parts) {
  gather(unshown_, parts);
  for (slot& s : slots_) gather(s.owed, parts);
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
  s.owed.assign(1, whole_picture);
  return true;
}

void buffers::free_slot(slot& s) {
  if (s.buffer) wl_buffer_destroy(s.buffer);
  if (s.pixels) munmap(s.pixels, static_cast<std::size_t>(s.width) * 4 * static_cast<std::size_t>(s.height));
  s = slot{};
}

buffers::drawn buffers::draw(wl_shm* shm, const surface& picture, int w, int h) {
  // A free buffer of the right size, else any free one, made anew at that size.
  slot* free = nullptr;
  for (slot& s : slots_)
    if (!s.busy && (!free || (s.width == w && s.height == h))) free = &s;
  if (!free) return {};
  if (free->width != w || free->height != h || !free->buffer) {
    free_slot(*free);
    if (!make(*free, shm, w, h)) return {};
  }
  draw_into(*free, picture);
  // What the compositor is to take anew: the pixels that show what changed since the buffer
  // handed out before; all of them in a buffer of another size, or with the black round the
  // picture.
  drawn d{free->buffer, {}};
  const bool whole = std::find(unshown_.begin(), unshown_.end(), whole_picture) != unshown_.end();
  if (w != handed_width_ || h != handed_height_ || whole) {
    d.changed.push_back({0, 0, w, h});
  } else {
    const box at = place_picture(w, h);
    for (const box& b : unshown_) d.changed.push_back(shown_box(b, at));
  }
  unshown_.clear();
  handed_width_ = w;
  handed_height_ = h;
  free->busy = true;
  return d;
}

void buffers::release_all() {
  for (slot& s : slots_) free_slot(s);
  handed_width_ = handed_height_ = 0;
}

}  // namespace graphics::wayland
