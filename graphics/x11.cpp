#include "x11.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <SDL_syswm.h>

namespace graphics::x11 {
namespace {

struct watched {
  ending end = nullptr;
  XErrorHandler safety_net = nullptr;  // the handler SDL put over ours when it opened the display
  bool installed = false;
  Display* display = nullptr;
  Window window = 0;  // 0 until the window exists
  bool destroyed = false;
  std::string error;
};

watched w;

// The connection broke. Nothing more can be done with it, and Xlib must not be called on it
// again, not even to close the window; Xlib ends the process if this returns. A server that
// still takes connections closed this one itself (xkill has it do so); one that does not is
// gone.
int on_lost_connection(Display* display) {
  const char* message = lost_x_server;
  if (Display* again = XOpenDisplay(DisplayString(display))) {
    XCloseDisplay(again);
    message = closed_connection;
  }
  if (w.end) w.end(message);
  std::fprintf(stderr, "%s\n", message);
  std::_Exit(EXIT_FAILURE);
}

int on_protocol_error(Display* display, XErrorEvent* e);

// True when the handler in place is neither this module's nor SDL's safety net: SDL has put
// one of its own around a request it expects may fail, and passes on what it does not take.
bool under_a_handler_of_sdl() {
  const XErrorHandler current = XSetErrorHandler(on_protocol_error);
  XSetErrorHandler(current);
  return current != on_protocol_error && current != w.safety_net;
}

// A request failed. Errors come in after the request, whenever Xlib reads the connection, so
// this handler only records; it returns, and makes no requests itself.
int on_protocol_error(Display* display, XErrorEvent* e) {
  // Destroyed from outside (xdotool windowclose, say): every request about the window fails
  // from then on, and the program ends as when the window is closed.
  if (w.destroyed) return 0;
  if (w.window != 0 && e->resourceid == w.window &&
      (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    w.destroyed = true;
    return 0;
  }
  if (under_a_handler_of_sdl() || !w.error.empty()) return 0;
  char text[128];
  XGetErrorText(display, e->error_code, text, sizeof text);
  char message[256];
  std::snprintf(message, sizeof message,
                "the display reported an error: %s (request %d.%d, resource 0x%lx)", text,
                e->request_code, e->minor_code, e->resourceid);
  w.error = message;
  return 0;
}

// A connection tried on a thread of its own, and whether it has ended (answered or failed).
struct connection_attempt {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::atomic<int> holders{2};  // the caller and the thread
};

void let_go(connection_attempt* a) {
  if (a->holders.fetch_sub(1) == 1) delete a;
}

void* try_connection(void* attempt) {
  auto* a = static_cast<connection_attempt*>(attempt);
  if (Display* d = XOpenDisplay(nullptr)) XCloseDisplay(d);
  {
    const std::lock_guard<std::mutex> held(a->lock);
    a->done = true;
  }
  a->ended.notify_one();
  let_go(a);
  return nullptr;
}

}  // namespace

void handle_errors(ending end) {
  w.end = end;
  const XErrorHandler previous = XSetErrorHandler(on_protocol_error);
  if (w.installed && previous != on_protocol_error) w.safety_net = previous;
  w.installed = true;
  XSetIOErrorHandler(on_lost_connection);
}

int watch_connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  w.display = info.info.x11.display;
  w.window = info.info.x11.window;
  w.destroyed = false;
  w.error.clear();
  return ConnectionNumber(w.display);
}

Display* display() { return w.display; }

Window window() { return w.window; }

bool window_destroyed(bool ask) {
  if (ask && w.display && !w.destroyed) {
    XWindowAttributes a;
    XGetWindowAttributes(w.display, w.window, &a);  // BadWindow, if it is gone
  }
  return w.destroyed;
}

const std::string& error() { return w.error; }

unopened why_not_opened() {
  // A display connection, and the few more descriptors that SDL's takes with it.
  constexpr int needed = 8;
  int spare[needed], got = 0;
  while (got < needed && (spare[got] = fcntl(0, F_DUPFD_CLOEXEC, 0)) >= 0) ++got;
  const bool short_of_descriptors = got < needed && (errno == EMFILE || errno == ENFILE);
  for (int i = 0; i < got; ++i) close(spare[i]);
  if (short_of_descriptors) return unopened::descriptors;
  if (Display* d = XOpenDisplay(nullptr)) {
    XCloseDisplay(d);
    return unopened::other;
  }
  return unopened::no_server;
}

bool answers() {
  // Xlib has no timeout of its own: the connection is tried on a thread of its own, waited
  // for here at most answer_ms. The attempt is shared by this call and the thread, and the
  // one that lets go of it last frees it. (No std::thread or shared_ptr: nothing polymorphic
  // is made, so that the sanitizers' check of such objects, which needs a descriptor of its
  // own, stays quiet when the process has none left.)
  auto* a = new connection_attempt;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, try_connection, a) != 0) {
    delete a;
    return true;  // no thread to be had: SDL's own attempt is all there is
  }
  pthread_detach(thread);
  bool came;
  {
    std::unique_lock<std::mutex> held(a->lock);
    came = a->ended.wait_for(held, std::chrono::milliseconds(answer_ms), [&] { return a->done; });
  }
  let_go(a);
  return came;
}

int named_screen(const char* display_name) {
  if (!display_name) return 0;
  const char* colon = std::strrchr(display_name, ':');
  if (!colon) return 0;
  const char* dot = std::strchr(colon, '.');
  if (!dot) return 0;
  return std::atoi(dot + 1);
}

}  // namespace graphics::x11
