/*
 * Reaches the Wayland connection under an SDL window, for waiting on it and noticing its failure.
 */
#include "wayland.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client.h>

namespace graphics::wayland {

wl_display* connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  return info.info.wl.display;
}

int descriptor_to_watch(wl_display* display) {
  // Requests still buffered must go out before a caller waits for their replies.
  wl_display_flush(display);
  return wl_display_get_fd(display);
}

bool connection_lost(wl_display* display) { return wl_display_get_error(display) != 0; }

}  // namespace graphics::wayland
