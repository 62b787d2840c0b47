#include "window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "palette.h"
#include "x11.h"

namespace graphics {
namespace {

// The SDL side of the program, owned here alone.
struct presenter {
  const surface* picture = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool shown = false;
  bool headless = false;
  int connection_fd = -1;  // the display connection, watched while waiting; -1 for none
};

presenter p;

std::string sdl_failure(const char* what) {
  std::string reason = SDL_GetError();
  return reason.empty() ? std::string(what) : std::string(what) + ": " + reason;
}

// The largest whole multiple of 640 x 480 that fits the usable screen, at least 1.
int window_scale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int s = std::min(usable.w / width, usable.h / height);
  return s < 1 ? 1 : s;
}

bool is_modifier(SDL_Keycode k) {
  switch (k) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT:
    case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace

opened open_window(const surface& picture) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool by_name = asked && *asked;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!by_name) {
    if (!(display && *display) && !(wayland && *wayland))
      return {open_failure::no_display, "no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set", false};
    // Only the display that is there is tried, so a missing one does not complain.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
  }
  // Ctrl-C and SIGTERM stay the console's: it restores the terminal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return {open_failure::display, sdl_failure("cannot open the display"), false};
  const char* driver = SDL_GetCurrentVideoDriver();
  driver = driver ? driver : "";
  if (!by_name && std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0) {
    std::string why = std::string("no usable display (only SDL's '") + driver + "' driver started)";
    SDL_Quit();
    return {open_failure::no_display, why, false};
  }
  p.headless = std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;

  const int s = window_scale();
  p.window = SDL_CreateWindow("plomet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * s,
                              height * s, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!p.window) {
    std::string why = sdl_failure("cannot create the window");
    close_window();
    return {open_failure::window, why, false};
  }
  p.renderer = SDL_CreateRenderer(p.window, -1, 0);
  if (!p.renderer) p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_SOFTWARE);
  if (p.renderer) {
    SDL_RenderSetLogicalSize(p.renderer, width, height);
    SDL_RenderSetIntegerScale(p.renderer, SDL_TRUE);
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
  }
  if (!p.texture) {
    std::string why = sdl_failure("cannot draw in the window");
    close_window();
    return {open_failure::window, why, false};
  }
  if (std::strcmp(driver, "x11") == 0) p.connection_fd = x11::watch_connection(p.window);
  p.picture = &picture;
  return {open_failure::none, {}, p.headless};
}

bool headless() { return p.headless; }

void show() {
  if (!p.window) return;
  if (!p.shown) {
    SDL_ShowWindow(p.window);
    p.shown = true;
  }
  present();
}

void set_title(const char* title) {
  if (p.window) SDL_SetWindowTitle(p.window, title);
}

void present() {
  if (!p.texture) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(p.texture, nullptr, &pixels, &pitch) == 0) {
    const auto& s = p.picture->pixels;
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < width; ++x) row[x] = palette[s[y][x] & 15];
    }
    SDL_UnlockTexture(p.texture);
  }
  SDL_SetRenderDrawColor(p.renderer, 0, 0, 0, 255);
  SDL_RenderClear(p.renderer);
  SDL_RenderCopy(p.renderer, p.texture, nullptr, nullptr);
  SDL_RenderPresent(p.renderer);
}

// SDL_PollEvent reads the display connection only once per pass over its queue; events that a
// repaint takes in from the connection meanwhile would wait in Xlib's queue, where no poll() on
// the connection sees them. So the connection is read again before every event.
window_news take_events() {
  SDL_Event e;
  for (;;) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return window_news::nothing;
    switch (e.type) {
      case SDL_QUIT:
        return window_news::closed;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return window_news::closed;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          present();
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && !is_modifier(e.key.keysym.sym)) return window_news::key;
        break;
      default:
        break;
    }
  }
}

int window_descriptor() { return p.connection_fd; }

// Without a descriptor to watch (Wayland), the window's events are looked at this often.
int poll_interval_ms() { return p.connection_fd >= 0 || p.headless ? -1 : 10; }

void close_window() {
  if (p.texture) SDL_DestroyTexture(p.texture);
  if (p.renderer) SDL_DestroyRenderer(p.renderer);
  if (p.window) SDL_DestroyWindow(p.window);
  p = presenter{};
  SDL_Quit();
}

}  // namespace graphics
