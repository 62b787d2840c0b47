#include "window.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "changes.h"
#include "graphics/window/sdl/framebuffer.h"
#include "graphics/window/terminal/screen.h"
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
  void present(std::span<const box>) override {}
  support::key_news take_events() override { return support::key_news::nothing; }
  const char* lost_message() const override { return ""; }
  int descriptor() override { return -1; }
};

// The window of the display system open_display chose.
std::unique_ptr<backend> chosen = std::make_unique<no_window>();

// The picture the window shows, and what changed of it since it was last presented.
const surface* the_picture = nullptr;
picture_changes unshown;

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// A variable's value as a message shows it, with `shown`; "" when it is not set.
std::string shown_value(const char* name, showing shown) {
  const char* value = std::getenv(name);
  return value ? shown(value) : "";
}

// Why none of `drivers` ("x11", "wayland" or both, as given to SDL) could open its display,
// where SDL said `reason` (perhaps nothing): the displays by name, and whether their server
// runs; or that the process had no descriptor left to connect with.
std::string cannot_open(const std::string& drivers, const std::string& reason, showing shown) {
  const bool on_x11 = drivers.find("x11") != std::string::npos;
  const bool on_wayland = drivers.find("wayland") != std::string::npos;
  if (!on_x11 && !on_wayland) return sdl_failure("cannot open the display", reason, shown) + " " + way_out;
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
             (set ? " \"" + shown_value(system.variable, shown) + "\"" : "");
    if (set) server += (server.empty() ? "" : " or ") + std::string(system.server);
    else unset += (unset.empty() ? "" : " nor ") + std::string(system.variable);
  }
  const x11::unopened why = on_x11 && is_set("DISPLAY") ? x11::why_not_opened() : x11::unopened::no_server;
  if (why == x11::unopened::descriptors)
    return "cannot open " + which + ": the program has no file descriptor left to connect with (" +
           std::strerror(EMFILE) + "; ulimit -n raises the limit)";
  if (why == x11::unopened::other) return sdl_failure("cannot open " + which, reason, shown);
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
  // button. SDL opens X11; the Wayland window is the program's own (wayland/).
  const bool x11 = is_set("DISPLAY"), wayland = is_set("WAYLAND_DISPLAY");
  if (!x11 && !wayland)
    return support::failed(std::string("no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set ") + way_out);
  return display_choice{x11 ? (wayland ? "x11,wayland" : "x11") : "wayland", false};
}

// The one choice of a display system: the rest of this file hands each operation to it.
support::result<void> open_display(const display_choice& choice, ending end, showing shown) {
  keep_libraries_from_launching_a_bus();
  if (choice.drivers == "wayland") return choose(wayland::make_toplevel("", shown));
  // X11 first, then Wayland, when both are there; should Wayland fail too, X11's is the reason.
  auto x11_failed = [&](std::string why) -> support::result<void> {
    if (!choice.by_name && is_set("WAYLAND_DISPLAY")) return choose(wayland::make_toplevel(std::move(why), shown));
    return support::failed(why);
  };
  const bool x11_first = choice.drivers.rfind("x11", 0) == 0;
  if (x11_first && !x11::answers())
    return x11_failed("cannot open the X display \"" + shown_value("DISPLAY", shown) + "\": " + x11::no_answer() +
                      " " + way_out);
  if (x11_first) x11::prepare_for_sdl(end);
  support::result<sdl_video> video = sdl_video::start(choice.by_name);
  if (!video) return x11_failed(cannot_open(choice.drivers, video.reason(), shown));
  if (x11_first) x11::handle_errors(end);  // over the safety net SDL put in place
  const std::string driver = video.value().driver();
  if (driver == "x11") return choose(x11::make_toplevel(std::move(video).value(), shown));
  if (!choice.by_name) return support::failed("no usable display (only SDL's '" + driver + "' driver started)");
  return choose(sdl::make_framebuffer_window(std::move(video).value(), shown));
}

support::result<void> open_window(const surface& picture) {
  the_picture = &picture;
  support::result<void> opened = chosen->open_window(picture);
  if (!opened) chosen = std::make_unique<no_window>();  // what was made of it is closed
  return opened;
}

bool headless() { return chosen->shows_nothing(); }

support::result<void> open_terminal(terminal_port& port, const surface& picture) {
  choose(terminal::make_screen(port));
  return open_window(picture);
}

bool window_has_keys() { return chosen->has_keys(); }

void picture_changed(box part) { unshown.may_have_changed(part); }

void show() {
  chosen->show();
  if (!the_picture || chosen->shows_nothing()) return;
  const std::vector<box> changed = unshown.take(*the_picture);
  chosen->present(changed);
}

void set_title(const char* title) { chosen->set_title(title); }

void present() {
  if (!the_picture) return;
  unshown.take_whole(*the_picture);
  chosen->present({&whole_picture, 1});
}

support::key_news take_events() { return chosen->take_events(); }

const char* lost_message() { return chosen->lost_message(); }

int window_descriptor() { return chosen->descriptor(); }

int poll_interval_ms() { return chosen->poll_interval_ms(); }

void close_window() { chosen = std::make_unique<no_window>(); }

}  // namespace graphics
