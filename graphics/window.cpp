#include "window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "palette.h"
#include "wayland.h"
#include "x11.h"

namespace graphics {
namespace {

// The SDL side of the program, owned here alone.
struct presenter {
  SDL_Window* window = nullptr;
  SDL_Surface* picture = nullptr;    // the surface's palette indices, read where they are
  SDL_Surface* converted = nullptr;  // the picture in the window's pixel format, 640 x 480
  bool shown = false;
  bool headless = false;
  int x11_fd = -1;      // the X connection, watched while waiting
  bool wayland = false;  // the window is Wayland's own (wayland.h), not SDL's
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

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The display systems to try, in order, for those that are there, or nullptr when there is
// none. Only those that are there are tried, so a missing one does not complain. With both,
// X11 comes first: under XWayland the window manager gives the window its title bar and
// close button. SDL opens X11; the Wayland window is the program's own (wayland.h).
const char* display_drivers() {
  const bool x11 = is_set("DISPLAY"), wayland = is_set("WAYLAND_DISPLAY");
  if (x11) return wayland ? "x11,wayland" : "x11";
  return wayland ? "wayland" : nullptr;
}

// ---- what went wrong ---------------------------------------------------------------------

// The way out, for every message about a display that is not there.
constexpr const char* way_out =
    "(xvfb-run gives a virtual X server; SDL_VIDEODRIVER=dummy runs without a display)";

// Why none of `drivers` ("x11", "wayland" or both, as given to SDL) could open its display: the
// displays by name, and whether their server runs.
std::string cannot_open(const std::string& drivers) {
  const bool x11 = drivers.find("x11") != std::string::npos;
  const bool wayland = drivers.find("wayland") != std::string::npos;
  if (!x11 && !wayland) return sdl_failure("cannot open the display");
  auto quoted = [](const char* variable) {
    const char* value = std::getenv(variable);
    return std::string("\"") + (value ? value : "") + "\"";
  };
  std::string which = x11 ? "the X display " + quoted("DISPLAY") : "";
  std::string server = x11 ? "an X server" : "";
  if (wayland) {
    const std::string either = x11 ? " or " : "";
    which += either + "the Wayland display " + quoted("WAYLAND_DISPLAY");
    server += either + "a Wayland compositor";
  }
  return "cannot open " + which + ": is " + server + " running there? " + way_out;
}

// The Wayland window, or why it cannot be had: "cannot open the Wayland display "NAME": "
// and the detail.
opened open_on_wayland(const surface& picture) {
  support::result<void> r = wayland::open(picture);
  if (!r)
    return {open_failure::display,
            "cannot open the Wayland display \"" + wayland::display_name() + "\": " + r.reason() + " " + way_out,
            false};
  p.wayland = true;
  return {open_failure::none, {}, false};
}

// Why the window cannot be drawn in: SDL draws only in windows of more than 8 bits a pixel.
std::string cannot_draw() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) <= 8)
    return "cannot draw in the window: the display has an 8-bit visual, for which SDL has no "
           "renderer (an X server with 24-bit colour, as Xvfb -screen 0 1280x1024x24, has one)";
  return sdl_failure("cannot draw in the window");
}

// ---- presenting -------------------------------------------------------------------------
//
// The picture is 640 x 480 palette indices; the window shows it at the largest whole scale
// that fits, centred, with black around it. No GL is needed for that: the picture is
// converted through the palette and scaled into the window's own pixels (its framebuffer), and
// those are handed to the display system.

// A window framebuffer of the display system's own (X11: shared-memory images), instead of
// SDL's default of a GL texture behind it, which loads the whole GL stack for one picture.
void prefer_native_framebuffer() { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }

// The surface's pixels as an 8-bit SDL surface with the 16-colour palette, without a copy.
// SDL only reads them: the surface is the source of every blit.
SDL_Surface* make_picture(const surface& s) {
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(&s.pixels[0][0]),
                                                            width, height, 8, width, SDL_PIXELFORMAT_INDEX8);
  if (!picture) return nullptr;
  SDL_Color colours[16];
  for (int i = 0; i < 16; ++i) {
    const rgb c = palette_rgb(i);
    colours[i] = {c.red, c.green, c.blue, 255};
  }
  SDL_SetPaletteColors(picture->format->palette, colours, 0, 16);
  return picture;
}

// Where the picture goes in a window of w x h: the largest whole scale that fits (at least 1),
// centred; in a window smaller than the picture, the picture's middle shows.
SDL_Rect placement(int w, int h) {
  int s = std::min(w / width, h / height);
  if (s < 1) s = 1;
  return {(w - width * s) / 2, (h - height * s) / 2, width * s, height * s};
}

// ---- events ------------------------------------------------------------------------------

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
  if (by_name && std::strcmp(asked, "wayland") == 0) return open_on_wayland(picture);
  if (!by_name) {
    const char* drivers = display_drivers();
    if (!drivers)
      return {open_failure::no_display,
              std::string("no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set ") + way_out, false};
    if (std::strcmp(drivers, "wayland") == 0) return open_on_wayland(picture);
    // Over the environment: an empty SDL_VIDEODRIVER would have SDL try every driver it has.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  }
  // Ctrl-C and SIGTERM stay the console's: it restores the terminal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string why = cannot_open(by_name ? asked : display_drivers());
    // X11 first, then Wayland, when both are there.
    if (!by_name && is_set("WAYLAND_DISPLAY") && open_on_wayland(picture).failure == open_failure::none)
      return {open_failure::none, {}, false};
    return {open_failure::display, why, false};
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  driver = driver ? driver : "";
  if (!by_name && std::strcmp(driver, "x11") != 0) {
    std::string why = std::string("no usable display (only SDL's '") + driver + "' driver started)";
    SDL_Quit();
    return {open_failure::no_display, why, false};
  }
  p.headless = std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
  prefer_native_framebuffer();

  const int s = window_scale();
  p.window = SDL_CreateWindow("plomet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * s,
                              height * s, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!p.window) {
    std::string why = sdl_failure("cannot create the window");
    close_window();
    return {open_failure::window, why, false};
  }
  p.picture = make_picture(picture);
  if (!p.picture || !SDL_GetWindowSurface(p.window)) {
    std::string why = cannot_draw();
    close_window();
    return {open_failure::window, why, false};
  }
  if (std::strcmp(driver, "x11") == 0) p.x11_fd = x11::watch_connection(p.window);
  return {open_failure::none, {}, p.headless};
}

bool headless() { return p.headless; }

void show() {
  if (p.wayland) return wayland::show();
  if (!p.window) return;
  if (!p.shown) {
    SDL_ShowWindow(p.window);
    p.shown = true;
  }
  present();
}

void set_title(const char* title) {
  if (p.wayland) return wayland::set_title(title);
  if (p.window) SDL_SetWindowTitle(p.window, title);
}

void present() {
  if (p.wayland) return wayland::present();
  if (!p.picture) return;
  SDL_Surface* out = SDL_GetWindowSurface(p.window);  // made again after a resize
  if (!out) return;
  if (!p.converted || p.converted->format->format != out->format->format) {
    if (p.converted) SDL_FreeSurface(p.converted);
    p.converted = SDL_CreateRGBSurfaceWithFormat(0, width, height, out->format->BitsPerPixel,
                                                 out->format->format);
    if (!p.converted) return;
  }
  SDL_Rect to = placement(out->w, out->h);
  SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
  // Through the palette at 640 x 480, then nearest-pixel scaling within one pixel format.
  SDL_BlitSurface(p.picture, nullptr, p.converted, nullptr);
  SDL_BlitScaled(p.converted, nullptr, out, &to);
  SDL_UpdateWindowSurface(p.window);
}

// SDL_PollEvent reads the display connection only once per pass over its queue; events that a
// repaint takes in from the connection meanwhile would wait in Xlib's queue, where no poll() on
// the connection sees them. So the connection is read again before every event.
window_news take_events() {
  if (p.wayland) return wayland::take_events();
  SDL_Event e;
  for (;;) {
    SDL_PumpEvents();
    // A window destroyed from outside ends the program as a closed one does; the X server
    // says so in reply to any request about it, read here or at a repaint before.
    if (x11::window_destroyed()) return window_news::closed;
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

int window_descriptor() {
  if (p.x11_fd >= 0) return p.x11_fd;
  if (p.wayland) return wayland::descriptor();
  return -1;
}

const char* lost_message() { return p.wayland ? wayland::lost_message() : lost_x_server; }

// Without a descriptor to watch (a display system other than X11 and Wayland), the window's
// events are looked at this often.
int poll_interval_ms() { return p.x11_fd >= 0 || p.wayland || p.headless ? -1 : 10; }

void close_window() {
  if (p.wayland) wayland::close();
  if (p.converted) SDL_FreeSurface(p.converted);
  if (p.picture) SDL_FreeSurface(p.picture);
  if (p.window) SDL_DestroyWindow(p.window);
  p = presenter{};
  SDL_Quit();
}

}  // namespace graphics
