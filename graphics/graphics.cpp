/*
 * Keeps one graphics mode for the whole program: the picture, the record of shapes drawn on it,
 * the current colour and the outcome of the last initgraph. A drawing call changes the pixels,
 * passes the changed part to picture_changed and appends the shape to the record, so the raster
 * and vector forms stay in step. initgraph chooses where the picture appears and links the console
 * to it, so show_surface_in takes effect only when called before it.
 */
#include "graphics.h"

#include <cstdint>
#include <memory>
#include <string>

#include "console_link.h"
#include "graphics/picture/font.h"
#include "graphics/picture/raster.h"
#include "graphics/picture/surface.h"
#include "graphics/picture/surface_console.h"
#include "graphics/window/window.h"

namespace {

struct graphics_mode {
  graphics::surface_place place = graphics::surface_place::window;
  int result = grNoInitGraph;
  std::string failure;  // the reason behind `result`, when it is an error
  std::uint8_t colour = 15;
  graphics::surface picture{};
  graphics::drawing record;  // what has been drawn on `picture` since it was last cleared
  std::unique_ptr<graphics::surface_console> text;  // the console on the surface, once open
};

graphics_mode mode;

}  // namespace

graphics::surface& graphics::drawing_surface() { return mode.picture; }

const graphics::drawing& graphics::drawn() { return mode.record; }

void graphics::show_surface_in(surface_place place) { mode.place = place; }

namespace {

// Pixels and record are emptied together; otherwise drawn() would still list shapes no longer on
// the picture.
void clear_picture() {
  graphics::fill(mode.picture, 0);
  mode.record.clear();
  graphics::picture_changed(graphics::whole_picture);
}

}  // namespace

void initgraph(int* gdriver, int* gmode, const char* /*path*/) {
  // After a success *gdriver holds VGA, so a second call with the same variable passes this check
  // too.
  if (*gdriver != DETECT && *gdriver != VGA) {
    mode.result = grNotDetected;
    mode.failure = "only the detected 640x480 16-colour mode is available";
    return;
  }
  // A failure leaves *gdriver and *gmode as the caller set them.
  auto fail = [](int code, const std::string& why) {
    mode.result = code;
    mode.failure = why;
  };
  // The colour chosen by setcolor survives, as only the picture and its record are reset.
  auto ready = [&] {
    *gdriver = VGA;
    *gmode = VGAHI;
    mode.result = grOk;
    clear_picture();
  };
  using graphics::surface_place;
  if (mode.place == surface_place::terminal) {
    // The terminal shows the program's text itself, and the picture from the scene's first layer.
    if (auto shown = graphics::open_terminal(graphics::console_terminal(), mode.picture); !shown)
      return fail(grDisplayError, shown.reason());
    ready();
    graphics::link_to_console(nullptr);
    return;
  }
  const support::result<graphics::display_choice> display = graphics::find_display();
  // Drawing works as usual here with grOk, but no window is opened and the console is not linked.
  if (!display && mode.place == surface_place::window_or_memory) return ready();  // keys from standard input
  if (!display) return fail(grNotDetected, display.reason());
  if (auto opened = graphics::open_display(display.value(), graphics::end_for_lost_display,
                                           graphics::shown_from_outside);
      !opened)
    return fail(grDisplayError, opened.reason());
  if (auto window = graphics::open_window(mode.picture); !window) return fail(grWindowError, window.reason());
  // Clearing comes before the link, or it would wipe console text already written on the picture.
  ready();
  // Held in `mode` because the transcript's subscriber keeps the bare pointer.
  mode.text = std::make_unique<graphics::surface_console>(mode.picture, graphics::find_console_font());
  graphics::link_to_console(mode.text.get());
}

int graphresult() { return mode.result; }

const char* grapherrormsg(int errorcode) {
  // Static, so the returned pointer outlives the call; the next unknown code overwrites the text.
  static std::string message;
  if (errorcode == mode.result && !mode.failure.empty()) return mode.failure.c_str();
  switch (errorcode) {
    case grOk: return "no error";
    case grNoInitGraph: return "graphics not initialised (initgraph was not called)";
    case grNotDetected: return "no graphics display detected";
    case grDisplayError: return "cannot open the display";
    case grWindowError: return "cannot create the window";
    default:
      message = "unknown graphics error " + std::to_string(errorcode);
      return message.c_str();
  }
}

void cleardevice() { clear_picture(); }

// Only the low four bits count: 17 gives 1, and -1 gives 15.
void setcolor(int c) { mode.colour = static_cast<std::uint8_t>(c & 15); }

void line(int x1, int y1, int x2, int y2) {
  graphics::picture_changed(graphics::draw_line(mode.picture, x1, y1, x2, y2, mode.colour));
  // The record takes the coordinates as given, not clipped to the surface.
  mode.record.push_back(graphics::line_shape{x1, y1, x2, y2, mode.colour});
}

void circle(int x, int y, int radius) {
  graphics::picture_changed(graphics::draw_circle(mode.picture, x, y, radius, mode.colour));
  mode.record.push_back(graphics::circle_shape{x, y, radius, mode.colour});
}
