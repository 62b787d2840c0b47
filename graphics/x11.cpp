#include "x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "console/process.h"
#include "window.h"

namespace graphics::x11 {
namespace {

// The X server went away (it was stopped, or the connection broke). Nothing more can be done
// with the display, and Xlib must not be called again, not even to close the window; Xlib
// ends the process if this returns.
int on_lost_connection(Display*) {
  console::end_now(console::exit_status::no_graphics, lost_x_server);
}

}  // namespace

int watch_connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  XSetIOErrorHandler(on_lost_connection);
  return ConnectionNumber(info.info.x11.display);
}

}  // namespace graphics::x11
