#include "connection.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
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
  int shared_memory_major = 0;  // MIT-SHM's requests, whose errors are refusals; 0: none
  bool shared_memory_refused = false;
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
  if (handlers.shared_memory_major != 0 && e->request_code == handlers.shared_memory_major) {
    handlers.shared_memory_refused = true;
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

void take_shared_memory_errors(int major) {
  handlers.shared_memory_major = major;
  handlers.shared_memory_refused = false;
}

bool shared_memory_refused() { return handlers.shared_memory_refused; }

namespace {

// What the socket holds that the X server has not read yet, and what it may hold before a
// write waits. Xlib's writes (through xcb) wait until the socket is writable before they write,
// and a Unix socket is writable only while it holds at most a quarter of its buffer (a TCP one,
// as ssh's forwarding has, up to two thirds): so what is sent must leave it at a quarter.
struct socket_state {
  std::size_t unread = 0, limit = 0;
};

socket_state socket_of(Display* display) {
  const int fd = ConnectionNumber(display);
  int buffer = 0, unread = 0;
  socklen_t length = sizeof buffer;
  if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, &length) != 0 || ioctl(fd, SIOCOUTQ, &unread) != 0)
    return {0, 0};
  return {static_cast<std::size_t>(std::max(unread, 0)), static_cast<std::size_t>(std::max(buffer, 0)) / 4};
}

}  // namespace

std::size_t room_to_send(Display* display) {
  XFlush(display);
  const socket_state s = socket_of(display);
  // Xlib's buffer is flushed into the socket first, with every request the room is spent on.
  constexpr std::size_t for_xlib = 16384;
  return s.limit > s.unread + for_xlib ? s.limit - s.unread - for_xlib : 0;
}

bool wait_for_room(Display* display, std::size_t bytes, int ms) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (room_to_send(display) >= bytes) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
    if (left <= 0) return false;
    // Writable says the server read some; a short sleep where it says so before the room is
    // there.
    pollfd p{ConnectionNumber(display), POLLOUT, 0};
    if (poll(&p, 1, 1) > 0 && room_to_send(display) < bytes) usleep(100);
  }
}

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

bool answers_within(Display* display, Window window, int ms) {
  // An event of no meaning to anyone: an atom of Xlib's own names it, so that asking for one is
  // not itself a request that waits, and a mark tells it from any other.
  constexpr long mark = 0x706c6d74;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XA_INTEGER;
  e.xclient.format = 32;
  e.xclient.data.l[0] = mark;
  XSendEvent(display, window, False, NoEventMask, &e);
  XFlush(display);
  auto ours = [](Display*, XEvent* got, XPointer) -> Bool {
    return got->type == ClientMessage && got->xclient.message_type == XA_INTEGER && got->xclient.data.l[0] == mark;
  };
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    XEvent back;
    // A window that is gone answers with its error.
    if (XCheckIfEvent(display, &back, ours, nullptr) || window_destroyed()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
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
