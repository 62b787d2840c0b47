#include "sdl_window.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>

namespace graphics {
namespace {

bool is_modifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT:
    case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace

support::result<sdl_video> sdl_video::start(bool by_name) {
  // Over the environment: an empty SDL_VIDEODRIVER would have SDL try every driver it has.
  if (!by_name) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::string reason = SDL_GetError();
    SDL_Quit();
    return support::failed(reason);
  }
  // A window framebuffer of the display system's own, instead of SDL's default of a GL
  // texture behind it, which loads the whole GL stack for one picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return sdl_video();
}

sdl_video::~sdl_video() {
  if (started_) SDL_Quit();
}

std::string sdl_video::driver() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver ? driver : "";
}

std::string sdl_failure(const std::string& what, std::string reason, showing shown) {
  if (const char* named = std::getenv("SDL_VIDEODRIVER"); named && *named) {
    const std::string name = named, seen = shown(name);
    for (std::size_t at = reason.find(name); at != std::string::npos; at = reason.find(name, at + seen.size()))
      reason.replace(at, name.size(), seen);
  }
  return reason.empty() ? what : what + ": " + reason;
}

std::string sdl_failure(const std::string& what, showing shown) { return sdl_failure(what, SDL_GetError(), shown); }

sdl_window::~sdl_window() {
  if (window_) SDL_DestroyWindow(window_);
}

support::result<void> sdl_window::make_window() {
  window_ = SDL_CreateWindow("plomet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window_) return support::failed(sdl_failure("cannot create the window", show_outside_));
  return {};
}

void sdl_window::set_title(const char* title) {
  if (window_) SDL_SetWindowTitle(window_, title);
}

std::optional<box> sdl_window::usable_area() const {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &usable) != 0) return std::nullopt;
  return box{usable.x, usable.y, usable.w, usable.h};
}

void sdl_window::take_size(const window_place& place) {
  SDL_SetWindowMinimumSize(window_, place.picture_fits ? width : 1, place.picture_fits ? height : 1);
  SDL_SetWindowSize(window_, place.window.w, place.window.h);
}

std::string sdl_window::cannot_draw() const {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) <= 8)
    return "cannot draw in the window: the display has an 8-bit visual, for which SDL has no "
           "renderer (an X server with 24-bit colour, as Xvfb -screen 0 1280x1024x24, has one)";
  return sdl_failure("cannot draw in the window", show_outside_);
}

support::key_news sdl_window::take_events() {
  bool repaint = false;
  for (;;) {
    const support::key_news news = drain_events(repaint);
    if (!repaint) {
      if (news == support::key_news::nothing) catch_up();
      return news;
    }
    this->repaint();
    repaint = false;
    if (news != support::key_news::nothing) return news;
  }
}

// SDL_PollEvent reads the display connection only once per pass over its queue; events that a
// repaint takes in from the connection meanwhile would wait in Xlib's queue, where no poll() on
// the connection sees them. So the connection is read again whenever the queue runs dry, and
// only the queue read last says there is nothing.
//
// Handles the pending events up to the first that take_events reports (nothing, when the queue
// runs dry), noting in `repaint` whether the picture is to be shown again.
support::key_news sdl_window::drain_events(bool& repaint) {
  SDL_Event e;
  bool read = false;  // the connection was read since the last event
  for (;;) {
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) {
      if (read) return support::key_news::nothing;
      SDL_PumpEvents();
      read = true;
      if (const support::key_news said = connection_news(); said != support::key_news::nothing) return said;
      continue;
    }
    read = false;
    switch (e.type) {
      case SDL_QUIT:
        return support::key_news::closed;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return support::key_news::closed;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          repaint = true;
        if (e.window.event == SDL_WINDOWEVENT_MOVED && repaint_when_moved()) repaint = true;
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && !is_modifier(e.key.keysym.sym)) return support::key_news::key;
        break;
      default:
        break;
    }
  }
}

}  // namespace graphics
