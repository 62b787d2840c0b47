#include "graphics.h"

#include <cstdint>
#include <memory>
#include <string>

#include "console_link.h"
#include "font.h"
#include "raster.h"
#include "surface.h"
#include "surface_console.h"
#include "window.h"

namespace {

struct graphics_state {
  int result = grNoInitGraph;
  std::string failure;  // the reason behind `result`, when it is an error
  std::uint8_t colour = 15;
  graphics::surface picture{};
  graphics::drawing record;  // what has been drawn on `picture` since it was last cleared
  std::unique_ptr<graphics::surface_console> text;  // the console on the surface, once open
};

graphics_state g;

}  // namespace

graphics::surface& graphics::drawing_surface() { return g.picture; }

const graphics::drawing& graphics::drawn() { return g.record; }

namespace {

void clear_picture() {
  graphics::fill(g.picture, 0);
  g.record.clear();
}

}  // namespace

void initgraph(int* gdriver, int* gmode, const char* /*path*/) {
  if (*gdriver != DETECT && *gdriver != VGA) {
    g.result = grNotDetected;
    g.failure = "only the detected 640x480 16-colour mode is available";
    return;
  }
  auto fail = [](int code, const std::string& why) {
    g.result = code;
    g.failure = why;
  };
  const support::result<graphics::display_choice> display = graphics::find_display();
  if (!display) return fail(grNotDetected, display.reason());
  if (auto opened = graphics::open_display(display.value(), graphics::end_for_lost_display,
                                           graphics::shown_from_outside);
      !opened)
    return fail(grDisplayError, opened.reason());
  if (auto window = graphics::open_window(g.picture); !window) return fail(grWindowError, window.reason());
  *gdriver = VGA;
  *gmode = VGAHI;
  g.result = grOk;
  clear_picture();
  g.text = std::make_unique<graphics::surface_console>(g.picture, graphics::find_console_font());
  graphics::link_to_console(*g.text);
}

int graphresult() { return g.result; }

const char* grapherrormsg(int errorcode) {
  static std::string message;
  if (errorcode == g.result && !g.failure.empty()) return g.failure.c_str();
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

void setcolor(int c) { g.colour = static_cast<std::uint8_t>(c & 15); }

void line(int x1, int y1, int x2, int y2) {
  graphics::draw_line(g.picture, x1, y1, x2, y2, g.colour);
  g.record.push_back(graphics::line_shape{x1, y1, x2, y2, g.colour});
}

void circle(int x, int y, int radius) {
  graphics::draw_circle(g.picture, x, y, radius, g.colour);
  g.record.push_back(graphics::circle_shape{x, y, radius, g.colour});
}
