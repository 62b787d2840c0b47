#include "window.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <SDL.h>

#include "fit.h"
#include "scaling.h"
#include "wayland.h"
#include "wayland_connection.h"
#include "x11.h"
#include "x11_desktop.h"
#include "x11_present.h"

namespace graphics {
namespace {

// The SDL side of the program, owned here alone.
struct presenter {
  SDL_Window* window = nullptr;
  const surface* picture = nullptr;
  bool shown = false;
  bool headless = false;
  bool x11 = false;               // on X11 the picture is sent with Xlib (x11_present.h)
  int x11_fd = -1;                // the X connection, watched while waiting
  x11::focus focus_before;        // the keyboard focus before the window was shown
  bool managed = false;           // a window manager looks after the window
  bool wayland = false;           // the window is Wayland's own (wayland.h), not SDL's
  std::string x11_failure;        // why X11 could not be opened, when Wayland is tried after it
  showing show_outside = nullptr; // how a message shows a value of the environment
  scaled_picture scaled;          // the picture at the window surface's size
};

presenter p;

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A variable's value as a message shows it; "" when it is not set.
std::string shown_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? p.show_outside(value) : "";
}

// SDL's reason, which names a driver it lacks by SDL_VIDEODRIVER's value: that is shown as
// outside input too.
std::string sdl_failure(const char* what) {
  std::string reason = SDL_GetError();
  if (is_set("SDL_VIDEODRIVER")) {
    const std::string named = std::getenv("SDL_VIDEODRIVER"), shown = shown_value("SDL_VIDEODRIVER");
    for (std::size_t at = reason.find(named); at != std::string::npos; at = reason.find(named, at + shown.size()))
      reason.replace(at, named.size(), shown);
  }
  return reason.empty() ? std::string(what) : std::string(what) + ": " + reason;
}

// ---- what went wrong ---------------------------------------------------------------------

// The way out, for every message about a display that is not there.
constexpr const char* way_out =
    "(xvfb-run gives a virtual X server; SDL_VIDEODRIVER=dummy runs without a display)";

// Why none of `drivers` ("x11", "wayland" or both, as given to SDL) could open its display:
// the displays by name, and whether their server runs; or that the process had no descriptor
// left to connect with.
std::string cannot_open(const std::string& drivers) {
  const bool on_x11 = drivers.find("x11") != std::string::npos;
  const bool on_wayland = drivers.find("wayland") != std::string::npos;
  if (!on_x11 && !on_wayland) return sdl_failure("cannot open the display") + " " + way_out;
  struct named {
    bool asked;
    const char* display;
    const char* variable;
    const char* server;
  };
  const named systems[] = {{on_x11, "the X display", "DISPLAY", "an X server"},
                           {on_wayland, "the Wayland display", "WAYLAND_DISPLAY", "a Wayland compositor"}};
  std::string which, server, unset;
  for (const named& s : systems) {
    if (!s.asked) continue;
    const bool set = is_set(s.variable);
    which += (which.empty() ? "" : " or ") + std::string(s.display) +
             (set ? " \"" + shown_value(s.variable) + "\"" : "");
    if (set) server += (server.empty() ? "" : " or ") + std::string(s.server);
    else unset += (unset.empty() ? "" : " nor ") + std::string(s.variable);
  }
  const x11::unopened why = on_x11 && is_set("DISPLAY") ? x11::why_not_opened() : x11::unopened::no_server;
  if (why == x11::unopened::descriptors)
    return "cannot open " + which + ": the program has no file descriptor left to connect with (" +
           std::strerror(EMFILE) + "; ulimit -n raises the limit)";
  if (why == x11::unopened::other) return sdl_failure(("cannot open " + which).c_str());
  if (server.empty())
    return "cannot open " + which + ": " +
           (unset.find(" nor ") != std::string::npos ? "neither " + unset + " is set " : unset + " is not set ") +
           way_out;
  return "cannot open " + which + ": is " + server + " running there? " + way_out;
}

// Why the Wayland window cannot be had: the display named (or that WAYLAND_DISPLAY is not set,
// and libwayland's default tried instead), and the detail.
std::string cannot_open_wayland(const std::string& detail) {
  const std::string which = is_set("WAYLAND_DISPLAY")
                                ? "the Wayland display \"" + p.show_outside(wayland::display_name()) + "\""
                                : "the Wayland display: WAYLAND_DISPLAY is not set, and at its default \"" +
                                      wayland::display_name() + "\"";
  return "cannot open " + which + ": " + detail + " " + way_out;
}

// Why the window cannot be drawn in: only windows of more than 8 bits a pixel are drawn in.
std::string cannot_draw() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) <= 8)
    return "cannot draw in the window: the display has an 8-bit visual, for which SDL has no "
           "renderer (an X server with 24-bit colour, as Xvfb -screen 0 1280x1024x24, has one)";
  return sdl_failure("cannot draw in the window");
}

// ---- where the window goes ----------------------------------------------------------------

// Sizes the window for the usable part of its display (what the panels leave), with the
// window manager's frame round it, and places the frame there. Before the window is shown the
// frame is what the window manager says it will be, if it says; once it is shown, the frame
// is known, and the window is put right if it does not lie inside.
void fit_window() {
  const int display = std::max(0, SDL_GetWindowDisplayIndex(p.window));
  SDL_Rect u;
  if (SDL_GetDisplayUsableBounds(display, &u) != 0) return;
  const box usable{u.x, u.y, u.w, u.h};
  frame_extents frame;
  if (p.x11) {
    frame = x11::frame_of(x11::display(), x11::window());
  } else {
    SDL_GetWindowBordersSize(p.window, &frame.top, &frame.left, &frame.bottom, &frame.right);
  }
  const window_place place = place_window(usable, frame);
  if (p.shown && p.x11) {
    const box now = x11::on_screen(x11::display(), x11::window());
    const bool inside = now.x - frame.left >= usable.x && now.y - frame.top >= usable.y &&
                        now.x + now.w + frame.right <= usable.x + usable.w &&
                        now.y + now.h + frame.bottom <= usable.y + usable.h;
    if (inside && now.w == place.window.w && now.h == place.window.h) return;
  }
  SDL_SetWindowMinimumSize(p.window, place.picture_fits ? width : 1, place.picture_fits ? height : 1);
  SDL_SetWindowSize(p.window, place.window.w, place.window.h);
  if (p.x11)
    x11::move_frame(x11::display(), x11::window(), place.window.x - frame.left, place.window.y - frame.top);
  else
    SDL_SetWindowPosition(p.window, place.window.x, place.window.y);
}

// ---- presenting -------------------------------------------------------------------------
//
// The picture is 640 x 480 palette indices; the window shows it at the largest whole scale
// that fits, centred, with black around it (see fit.h and scaling.h). No GL is needed for that:
// on X11 the picture is sent with Xlib (x11_present.h); elsewhere it is scaled into the
// window's own pixels (its framebuffer), which are handed to the display system; without a
// display it is not scaled at all.

// A window framebuffer of the display system's own, instead of SDL's default of a GL texture
// behind it, which loads the whole GL stack for one picture (on X11 SDL's framebuffer is not
// used at all).
void prefer_native_framebuffer() { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }

// The picture into SDL's window surface, a band of rows at a time.
void present_on_surface(SDL_Surface* out) {
  const box at = place_picture(out->w, out->h);
  SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
  if (at.w <= 0 || at.h <= 0) return;
  p.scaled.resize(at.w, at.h);
  auto* pixels = static_cast<std::uint8_t*>(out->pixels);
  p.scaled.in_bands(*p.picture, 0, at.w, 0, at.h, [&](int row, int rows, const std::uint32_t* band) {
    std::uint8_t* to = pixels + static_cast<std::size_t>(at.y + row) * static_cast<std::size_t>(out->pitch) +
                       static_cast<std::size_t>(at.x) * out->format->BytesPerPixel;
    SDL_ConvertPixels(at.w, rows, SDL_PIXELFORMAT_RGB888, band, at.w * 4, out->format->format, to, out->pitch);
  });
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

// SDL_PollEvent reads the display connection only once per pass over its queue; events that a
// repaint takes in from the connection meanwhile would wait in Xlib's queue, where no poll() on
// the connection sees them. So the connection is read again before every event.
//
// Handles the pending events up to the first that take_events reports (nothing, when the queue
// runs dry), noting in `repaint` whether the picture is to be shown again.
window_news drain_events(bool& repaint) {
  SDL_Event e;
  for (;;) {
    SDL_PumpEvents();
    // A window destroyed from outside ends the program as a closed one does; the X server
    // says so in reply to any request about it, read here or at a repaint before.
    if (x11::window_destroyed()) return window_news::closed;
    if (!x11::error().empty()) return window_news::lost;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) return window_news::nothing;
    switch (e.type) {
      case SDL_QUIT:
        return window_news::closed;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return window_news::closed;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          repaint = true;
        // What lay off the screen was not sent: it may be on it now.
        if (e.window.event == SDL_WINDOWEVENT_MOVED && p.x11 && x11::clipped()) repaint = true;
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && !is_modifier(e.key.keysym.sym)) return window_news::key;
        break;
      default:
        break;
    }
  }
}

// ---- what the libraries start -------------------------------------------------------------

// SDL connects to the D-Bus session bus as its video starts (SDL_Init, whatever the driver),
// and so does libdecor's plugin as the Wayland window gets its decorations (for the cursor
// settings); the picture needs the bus for nothing. Where no bus address is set, libdbus falls
// back to "autolaunch:", which runs dbus-launch: it talks to the X server that DISPLAY names
// (hanging on one that does not answer) and leaves itself and a bus daemon behind, holding the
// terminal's and an ssh session's descriptors open. So, without an address, the libraries get
// one at which there is no bus (/dev/null is no socket): they go on without it at once. An
// address that is set is the user's bus, and stays.
void keep_libraries_from_launching_a_bus() {
  if (!is_set("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
}

}  // namespace

support::result<display_choice> find_display() {
  if (is_set("SDL_VIDEODRIVER")) return display_choice{std::getenv("SDL_VIDEODRIVER"), true};
  // Only those that are there are tried, so a missing one does not complain. With both, X11
  // comes first: under XWayland the window manager gives the window its title bar and close
  // button. SDL opens X11; the Wayland window is the program's own (wayland.h).
  const bool x11 = is_set("DISPLAY"), wayland = is_set("WAYLAND_DISPLAY");
  if (!x11 && !wayland)
    return support::failed(std::string("no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set ") + way_out);
  return display_choice{x11 ? (wayland ? "x11,wayland" : "x11") : "wayland", false};
}

support::result<void> open_display(const display_choice& choice, ending end, showing shown) {
  p.show_outside = shown;
  keep_libraries_from_launching_a_bus();
  if (choice.drivers == "wayland") {
    p.wayland = true;
    return {};
  }
  // Over the environment: an empty SDL_VIDEODRIVER would have SDL try every driver it has.
  if (!choice.by_name) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  // Ctrl-C and SIGTERM stay the console's: it restores the terminal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // X11 first, then Wayland, when both are there.
  auto x11_failed = [&](std::string why) -> support::result<void> {
    if (!choice.by_name && is_set("WAYLAND_DISPLAY")) {
      p.wayland = true;
      p.x11_failure = std::move(why);
      return {};
    }
    return support::failed(why);
  };
  const bool x11_first = choice.drivers.rfind("x11", 0) == 0;
  if (x11_first && !x11::answers())
    return x11_failed("cannot open the X display \"" + shown_value("DISPLAY") + "\": " + x11::no_answer + " " +
                      way_out);
  if (x11_first) {
    x11::handle_errors(end);  // never Xlib's own handlers, which dump and exit
    // SDL makes a display of every screen, all at (0, 0), and would put the window on the
    // first; the screen that DISPLAY names is the only one SDL sees without XRandR.
    if (x11::named_screen(std::getenv("DISPLAY")) != 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return x11_failed(cannot_open(choice.drivers));
  const char* driver = SDL_GetCurrentVideoDriver();
  driver = driver ? driver : "";
  if (x11_first) x11::handle_errors(end);  // over the safety net SDL put in place
  if (!choice.by_name && std::strcmp(driver, "x11") != 0) {
    std::string why = std::string("no usable display (only SDL's '") + driver + "' driver started)";
    SDL_Quit();
    return support::failed(why);
  }
  p.headless = std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
  p.x11 = std::strcmp(driver, "x11") == 0;
  prefer_native_framebuffer();
  return {};
}

support::result<void> open_window(const surface& picture) {
  if (p.wayland) {
    support::result<void> r = wayland::open(picture);
    if (!r) return support::failed(p.x11_failure.empty() ? cannot_open_wayland(r.reason()) : p.x11_failure);
    return {};
  }
  p.picture = &picture;
  p.window = SDL_CreateWindow("plomet", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!p.window) {
    std::string why = sdl_failure("cannot create the window");
    close_window();
    return support::failed(why);
  }
  if (p.x11) {
    p.x11_fd = x11::watch_connection(p.window);
    if (!x11::can_present(x11::display(), x11::window())) {
      std::string why = cannot_draw();
      close_window();
      return support::failed(why);
    }
  } else if (!SDL_GetWindowSurface(p.window)) {
    std::string why = cannot_draw();
    close_window();
    return support::failed(why);
  }
  fit_window();
  return {};
}

bool headless() { return p.headless; }

void show() {
  if (p.wayland) return wayland::show();
  if (!p.window) return;
  if (!p.shown) {
    // SDL waits for a window to be mapped, which one that is gone never is.
    if (p.x11 && x11::window_destroyed(true)) return;
    if (p.x11) {
      p.focus_before = x11::input_focus(x11::display());
      fit_window();  // the work area or the frame may have changed since the window was made
    }
    SDL_ShowWindow(p.window);
    p.shown = true;
    if (p.x11) {
      p.managed = x11::has_window_manager(x11::display(), x11::window());
      fit_window();  // now with the frame as it is
    }
  }
  present();
}

void set_title(const char* title) {
  if (p.wayland) return wayland::set_title(title);
  if (p.window) SDL_SetWindowTitle(p.window, title);
}

void present() {
  if (p.wayland) return wayland::present();
  if (!p.window || p.headless) return;  // SDL's dummy or offscreen framebuffer: nobody sees it
  if (p.x11) {
    if (p.shown) x11::present(x11::display(), x11::window(), *p.picture);
    return;
  }
  SDL_Surface* out = SDL_GetWindowSurface(p.window);  // made again after a resize
  if (!out) return;
  present_on_surface(out);
  SDL_UpdateWindowSurface(p.window);
}

window_news take_events() {
  if (p.wayland) return wayland::take_events();
  // A resize brings an expose and a size change, and each would have the whole picture sent:
  // it is sent once, before returning. Events that come in meanwhile are read before saying
  // there is nothing, so that the wait that follows does not sleep on them.
  bool repaint = false;
  for (;;) {
    const window_news news = drain_events(repaint);
    if (!repaint) return news;
    present();
    repaint = false;
    if (news != window_news::nothing) return news;
  }
}

const char* lost_message() { return p.wayland ? wayland::lost_message() : x11::error().c_str(); }

int window_descriptor() {
  if (p.x11_fd >= 0) return p.x11_fd;
  if (p.wayland) return wayland::descriptor();
  return -1;
}

// Without a descriptor to watch (a display system other than X11 and Wayland), the window's
// events are looked at this often.
int poll_interval_ms() { return p.x11_fd >= 0 || p.wayland || p.headless ? -1 : 10; }

void close_window() {
  if (p.wayland) wayland::close();
  if (p.x11 && x11::display()) {
    if (p.shown && !p.managed && !x11::window_destroyed())
      x11::give_back_focus(x11::display(), x11::window(), p.focus_before);
    x11::end_presenting(x11::display());
  }
  if (p.window) SDL_DestroyWindow(p.window);
  p = presenter{};
  SDL_Quit();
}

}  // namespace graphics
