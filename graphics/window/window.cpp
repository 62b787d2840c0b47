#include "window.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "graphics/window/sdl/framebuffer.h"
#include "graphics/window/wayland/toplevel.h"
#include "graphics/window/x11/connection.h"
#include "graphics/window/x11/toplevel.h"
#include "sdl_window.h"

namespace graphics {
namespace {

// Before a display is open, once it is closed, and where the window could not be made: a
// window that has nothing to show and no events.
class no_window final : public backend {
 public:
  support::result<void> open_window(const surface&) override { return support::failed("no display is open"); }
  void show() override {}
  void set_title(const char*) override {}
  void present() override {}
  support::key_news take_events() override { return support::key_news::nothing; }
  const char* lost_message() const override { return ""; }
  int descriptor() override { return -1; }
};

// The window of the display system open_display chose.
std::unique_ptr<backend> chosen = std::make_unique<no_window>();

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Why none of `drivers` ("x11", "wayland" or both, as given to SDL) could open its display,
// where SDL said `reason` (perhaps nothing): the displays by name, and whether their server
// runs; or that the process had no descriptor left to connect with.
std::string cannot_open(const std::string& drivers, const std::string& reason) {
  const bool on_x11 = drivers.find("x11") != std::string::npos;
  const bool on_wayland = drivers.find("wayland") != std::string::npos;
  if (!on_x11 && !on_wayland) return sdl_failure("cannot open the display", reason) + " " + way_out;
  struct named {
    bool asked;
    const char* display;
    const char* variable;
    const char* server;
  };
  const named systems[] = {{on_x11, "the X display", "DISPLAY", "an X server"},
                           {on_wayland, "the Wayland display", "WAYLAND_DISPLAY", "a Wayland compositor"}};
  std::string which, server, unset;
  for (const named& system : systems) {
    if (!system.asked) continue;
    const bool set = is_set(system.variable);
    which += (which.empty() ? "" : " or ") + std::string(system.display) +
             (set ? std::string(" \"") + std::getenv(system.variable) + "\"" : "");
    if (set) server += (server.empty() ? "" : " or ") + std::string(system.server);
    else unset += (unset.empty() ? "" : " nor ") + std::string(system.variable);
  }
  const x11::unopened why = on_x11 && is_set("DISPLAY") ? x11::why_not_opened() : x11::unopened::no_server;
  if (why == x11::unopened::descriptors)
    return "cannot open " + which + ": the program has no file descriptor left to connect with (" +
           std::strerror(EMFILE) + "; ulimit -n raises the limit)";
  if (why == x11::unopened::other) return sdl_failure("cannot open " + which, reason);
  if (server.empty())
    return "cannot open " + which + ": " +
           (unset.find(" nor ") != std::string::npos ? "neither " + unset + " is set " : unset + " is not set ") +
           way_out;
  return "cannot open " + which + ": is " + server + " running there? " + way_out;
}

support::result<void> choose(std::unique_ptr<backend> window) {
  chosen = std::move(window);
  return {};
}

}  // namespace

support::result<display_choice> find_display() {
  if (is_set("SDL_VIDEODRIVER")) return display_choice{std::getenv("SDL_VIDEODRIVER"), true};
  // Only those that are there are tried, so a missing one does not complain. With both, X11
  // comes first: under XWayland the window manager gives the window its title bar and close
  // button. SDL opens X11; the Wayland window is the program's own (wayland/).
  const bool x11 = is_set("DISPLAY"), wayland = is_set("WAYLAND_DISPLAY");
  if (!x11 && !wayland)
    return support::failed(std::string("no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set ") + way_out);
  return display_choice{x11 ? (wayland ? "x11,wayland" : "x11") : "wayland", false};
}

// The one choice of a display system: the rest of this file hands each operation to it.
support::result<void> open_display(const display_choice& choice, ending end) {
  if (choice.drivers == "wayland") return choose(wayland::make_toplevel(""));
  const bool x11_first = choice.drivers.rfind("x11", 0) == 0;
  if (x11_first) x11::prepare_for_sdl(end);
  support::result<sdl_video> video = sdl_video::start(choice.by_name);
  if (!video) {
    std::string why = cannot_open(choice.drivers, video.reason());
    // X11 first, then Wayland, when both are there; should Wayland fail too, this is the reason.
    if (!choice.by_name && is_set("WAYLAND_DISPLAY")) return choose(wayland::make_toplevel(std::move(why)));
    return support::failed(why);
  }
  if (x11_first) x11::handle_errors(end);  // over the safety net SDL put in place
  const std::string driver = video.value().driver();
  if (driver == "x11") return choose(x11::make_toplevel(std::move(video).value()));
  if (!choice.by_name) return support::failed("no usable display (only SDL's '" + driver + "' driver started)");
  return choose(sdl::make_framebuffer_window(std::move(video).value()));
}

support::result<void> open_window(const surface& picture) {
  support::result<void> opened = chosen->open_window(picture);
  if (!opened) chosen = std::make_unique<no_window>();  // what was made of it is closed
  return opened;
}

bool headless() { return chosen->shows_nothing(); }

void show() { chosen->show(); }

void set_title(const char* title) { chosen->set_title(title); }

void present() { chosen->present(); }

support::key_news take_events() { return chosen->take_events(); }

const char* lost_message() { return chosen->lost_message(); }

int window_descriptor() { return chosen->descriptor(); }

int poll_interval_ms() { return chosen->poll_interval_ms(); }

void close_window() { chosen = std::make_unique<no_window>(); }

}  // namespace graphics
