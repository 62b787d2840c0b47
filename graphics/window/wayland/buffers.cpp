#include "buffers.h"

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace graphics::wayland {
namespace {

// A buffer as compose writes it. XRGB8888 is compose's 0xRRGGBB, so its rows go straight in.
class buffer_rows final : public pixel_rows {
 public:
  buffer_rows(std::uint32_t* pixels, int width) : pixels_(pixels), stride_(static_cast<std::size_t>(width)) {}

  void fill(std::span<const box> boxes, std::uint32_t rgb) override {
    for (const box& b : boxes)
      for (int y = b.y; y < b.y + b.h; ++y) std::fill_n(row(y) + b.x, b.w, rgb);
  }

  void put(box b, std::uint32_t* pixels) override {
    for (int y = 0; y < b.h; ++y)
      std::copy_n(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.w), b.w, row(b.y + y) + b.x);
  }

 private:
  std::uint32_t* row(int y) const { return pixels_ + static_cast<std::size_t>(y) * stride_; }

  std::uint32_t* pixels_;
  std::size_t stride_;
};

}  // namespace

void buffers::draw_into(const slot& s, const surface& picture) {
  buffer_rows rows(s.pixels, s.width);
  pictures_.compose(picture, whole_picture, s.width, s.height, {0, 0, s.width, s.height}, rows);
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
