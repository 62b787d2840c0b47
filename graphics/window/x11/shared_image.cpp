#include "shared_image.h"

#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "connection.h"

namespace graphics::x11 {

struct shared_image::state {
  Display* display = nullptr;
  XShmSegmentInfo info{};  // the image refers to it: it lives as long as the image
  std::size_t bytes = 0;
  XImage* image = nullptr;
  unsigned long last_put = 0;  // the request number of the last put; 0 before the first
};

bool local_display(const char* name) {
  return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

std::unique_ptr<shared_image> shared_image::make(Display* display, std::size_t bytes) {
  if (!local_display(DisplayString(display)) || !XShmQueryExtension(display)) return nullptr;
  int major = 0, first_event = 0, first_error = 0;
  if (!XQueryExtension(display, "MIT-SHM", &major, &first_event, &first_error)) return nullptr;
  take_shared_memory_errors(major);
  auto s = std::make_unique<state>();
  s->display = display;
  s->bytes = bytes;
  s->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s->info.shmid < 0) return nullptr;
  void* memory = shmat(s->info.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(s->info.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  s->info.shmaddr = static_cast<char*>(memory);
  s->info.readOnly = False;
  XShmAttach(display, &s->info);
  // The one wait: whether the server took the segment. Once it has, the segment goes when
  // both sides let go of it, however the program ends.
  XSync(display, False);
  shmctl(s->info.shmid, IPC_RMID, nullptr);
  if (shared_memory_refused()) {
    shmdt(s->info.shmaddr);
    return nullptr;
  }
  return std::unique_ptr<shared_image>(new shared_image(std::move(s)));
}

shared_image::shared_image(std::unique_ptr<state> s) : state_(std::move(s)) {}

shared_image::~shared_image() {
  state& s = *state_;
  if (s.image) {
    s.image->data = nullptr;  // the segment's, not Xlib's to free
    XDestroyImage(s.image);
  }
  XShmDetach(s.display, &s.info);
  shmdt(s.info.shmaddr);
}

unsigned long shared_image::segment() const { return state_->info.shmseg; }

XImage* shared_image::image(Visual* visual, int depth, int w, int h) {
  state& s = *state_;
  if (s.image) {
    s.image->data = nullptr;
    XDestroyImage(s.image);
  }
  s.image = XShmCreateImage(s.display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &s.info,
                            static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!s.image) return nullptr;
  if (static_cast<std::size_t>(s.image->bytes_per_line) * static_cast<std::size_t>(h) > s.bytes) {
    XDestroyImage(s.image);
    s.image = nullptr;
    return nullptr;
  }
  s.image->data = s.info.shmaddr;
  return s.image;
}

void shared_image::put(Window window, GC gc, int x, int y, int w, int h, int to_x, int to_y, bool tell) {
  state& s = *state_;
  s.last_put = NextRequest(s.display);
  XShmPutImage(s.display, window, gc, s.image, x, y, to_x, to_y, static_cast<unsigned>(w), static_cast<unsigned>(h),
               tell ? True : False);
}

bool shared_image::done() const {
  // Replies and events carry the number of the last request the server has dealt with.
  return LastKnownRequestProcessed(state_->display) >= state_->last_put;
}

}  // namespace graphics::x11
