#include "x11.h"

#include <cstdio>

#include <SDL.h>
#include <SDL_syswm.h>

#include "console/process.h"
#include "window.h"

namespace graphics::x11 {
namespace {

struct watched {
  Window window = 0;  // 0 until the window exists
  bool destroyed = false;
};

watched w;

// The X server went away (it was stopped, or the connection broke). Nothing more can be done
// with the display, and Xlib must not be called again, not even to close the window; Xlib
// ends the process if this returns.
int on_lost_connection(Display*) {
  console::end_now(console::exit_status::no_graphics, lost_x_server);
}

// A request failed. Errors come in after the request, whenever Xlib reads the connection, so
// this handler only records or ends; it may return, and must not make requests itself.
int on_protocol_error(Display* display, XErrorEvent* e) {
  // Destroyed from outside (xdotool windowclose, say): every request about the window fails
  // from then on, and the program ends as when the window is closed.
  if (w.destroyed) return 0;
  if (w.window != 0 && e->resourceid == w.window &&
      (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    w.destroyed = true;
    return 0;
  }
  char text[128];
  XGetErrorText(display, e->error_code, text, sizeof text);
  char message[256];
  std::snprintf(message, sizeof message,
                "the display reported an error: %s (request %d.%d, resource 0x%lx)", text,
                e->request_code, e->minor_code, e->resourceid);
  console::end_now(console::exit_status::no_graphics, message);
}

}  // namespace

void handle_errors() {
  XSetErrorHandler(on_protocol_error);
  XSetIOErrorHandler(on_lost_connection);
}

int watch_connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  handle_errors();  // SDL may have put others in place while it opened the display
  w = watched{info.info.x11.window, false};
  return ConnectionNumber(info.info.x11.display);
}

bool window_destroyed() { return w.destroyed; }

}  // namespace graphics::x11
