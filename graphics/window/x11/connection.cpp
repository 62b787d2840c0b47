#include "connection.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace graphics::x11 {
namespace {

// What the handlers know, and the window they watch. Xlib calls a handler with no pointer of
// the caller's, and has one set of handlers for all the connections of the process: so this is
// the one object of the file.
struct watch {
  ending end = nullptr;
  XErrorHandler safety_net = nullptr;  // the handler SDL put over ours when it opened the display
  bool installed = false;
  // What watch_window sets afresh.
  struct window_errors {
    Display* display = nullptr;
    Window window = 0;  // 0 while there is none
    bool destroyed = false;
    std::string error;
  } about;
};

watch handlers;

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
  if (handlers.end) handlers.end(message);
  std::fprintf(stderr, "%s\n", message);
  std::_Exit(EXIT_FAILURE);
}

int on_protocol_error(Display* display, XErrorEvent* e);

// True when the handler in place is neither this module's nor SDL's safety net: SDL has put
// one of its own around a request it expects may fail, and passes on what it does not take.
bool under_a_handler_of_sdl() {
  const XErrorHandler current = XSetErrorHandler(on_protocol_error);
  XSetErrorHandler(current);
  return current != on_protocol_error && current != handlers.safety_net;
}

// A request failed. Errors come in after the request, whenever Xlib reads the connection, so
// this handler only records; it returns, and makes no requests itself.
int on_protocol_error(Display* display, XErrorEvent* e) {
  // Destroyed from outside (xdotool windowclose, say): every request about the window fails
  // from then on, and the program ends as when the window is closed.
  watch::window_errors& about = handlers.about;
  if (about.destroyed) return 0;
  if (about.window != 0 && e->resourceid == about.window &&
      (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    about.destroyed = true;
    return 0;
  }
  if (under_a_handler_of_sdl() || !about.error.empty()) return 0;
  char text[128];
  XGetErrorText(display, e->error_code, text, sizeof text);
  char message[256];
  std::snprintf(message, sizeof message,
                "the display reported an error: %s (request %d.%d, resource 0x%lx)", text,
                e->request_code, e->minor_code, e->resourceid);
  about.error = message;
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
  handlers.end = end;
  const XErrorHandler previous = XSetErrorHandler(on_protocol_error);
  if (handlers.installed && previous != on_protocol_error) handlers.safety_net = previous;
  handlers.installed = true;
  XSetIOErrorHandler(on_lost_connection);
}

void prepare_for_sdl(ending end) {
  handle_errors(end);  // never Xlib's own handlers, which dump and exit
  // SDL makes a display of every screen, all at (0, 0), and would put the window on the
  // first; the screen that DISPLAY names is the only one SDL sees without XRandR.
  if (named_screen(std::getenv("DISPLAY")) != 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

void watch_window(Display* display, Window window) { handlers.about = {display, window, false, ""}; }

bool window_destroyed(bool ask) {
  const watch::window_errors& about = handlers.about;
  if (ask && about.display && !about.destroyed) {
    XWindowAttributes a;
    XGetWindowAttributes(about.display, about.window, &a);  // BadWindow, if it is gone
  }
  return about.destroyed;
}

const std::string& error() { return handlers.about.error; }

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

std::string no_answer() {
  return "no answer within " + std::to_string(answer_seconds) + " seconds: is an X server running there?";
}

bool answers() {
  // Xlib has no timeout of its own: the connection is tried on a thread of its own, waited
  // for here at most answer_seconds. The attempt is shared by this call and the thread, and the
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
    came = a->ended.wait_for(held, std::chrono::seconds(answer_seconds), [&] { return a->done; });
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
