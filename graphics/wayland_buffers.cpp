/*
 * Draws the palette picture into shared memory that a Wayland compositor reads, at the largest
 * whole scale that fits. A draw takes a slot the compositor does not hold, remakes it if its size
 * differs, fills it and marks it busy; the compositor's release event clears that mark once the
 * connection's events are dispatched. With no free slot, or when a new one cannot be made, the
 * draw yields nullptr.
 */
#include "wayland_buffers.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "palette.h"

namespace graphics::wayland {

void draw_scaled(const surface& picture, std::uint32_t* pixels, int w, int h) {
  // At 1500 x 1000 the scale is 2, with left 110 and top 20. At 600 x 480 it is held at 1 and left
  // is -20, so window column 0 shows picture column 20.
  const int s = std::max(1, std::min(w / width, h / height));
  const int left = (w - width * s) / 2, top = (h - height * s) / 2;  // negative: cut
  const std::uint32_t black = palette[0];
  const std::size_t row_pixels = static_cast<std::size_t>(w);
  // The columns of the window that show the picture, and the picture's first column there.
  const int from_x = std::max(0, left), to_x = std::min(w, left + width * s);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * row_pixels;
    const int py = y - top;
    if (py < 0 || py >= height * s || from_x >= to_x) {
      std::fill(row, row + w, black);
      continue;
    }
    if (py % s != 0 && y > 0) {
      // The same picture row as the window row above.
      std::memcpy(row, row - row_pixels, row_pixels * sizeof *row);
      continue;
    }
    const std::uint8_t* source = picture.pixels[py / s];
    std::fill(row, row + from_x, black);
    // The mask keeps the index within 0 to 15, whatever the picture's byte holds.
    for (int x = from_x; x < to_x; ++x) row[x] = palette[source[(x - left) / s] & 15];
    std::fill(row + to_x, row + w, black);
  }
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
  // The buffer keeps the pool's memory alive and the mapping outlasts the descriptor, so both
  // handles can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  static const wl_buffer_listener listener = {released};
  // libwayland keeps both pointers: the listener is static for that reason, and the slot must stay
  // at this address while its buffer lives.
  wl_buffer_add_listener(s.buffer, &listener, &s);
  s.pixels = static_cast<std::uint32_t*>(memory);
  s.width = w;
  s.height = h;
  s.busy = false;
  return true;
}

void buffers::free_slot(slot& s) {
  if (s.buffer) wl_buffer_destroy(s.buffer);
  // The length comes from the recorded size, so the slot must be freed before a new size is
  // written to it.
  if (s.pixels) munmap(s.pixels, static_cast<std::size_t>(s.width) * 4 * static_cast<std::size_t>(s.height));
  s = slot{};
}

bool buffers::one_free() const {
  return std::any_of(std::begin(slots_), std::end(slots_), [](const slot& s) { return !s.busy; });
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
  draw_scaled(picture, free->pixels, w, h);
  // Only the compositor's release makes the slot free again, so the caller has to attach and
  // commit the buffer it gets.
  free->busy = true;
  return free->buffer;
}

// Busy slots are freed too. The connection must still be open, since destroying a buffer sends a
// request on it.
void buffers::release_all() {
  for (slot& s : slots_) free_slot(s);
}

}  // namespace graphics::wayland
