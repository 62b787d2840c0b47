#include "graphics.h"

#include <cstdint>
#include <memory>
#include <string>

#include "console/text.h"
#include "font.h"
#include "raster.h"
#include "surface.h"
#include "text_screen.h"
#include "window.h"

namespace {

int result = grNoInitGraph;
std::string failure;  // the reason behind `result`, when it is an error
std::uint8_t colour = 15;
std::unique_ptr<graphics::text_screen> text;

void show_text(std::string_view cp866, void*) { text->write(cp866); }

}  // namespace

void initgraph(int* gdriver, int* gmode, const char* /*path*/) {
  if (*gdriver != DETECT && *gdriver != VGA) {
    result = grNotDetected;
    failure = "only the detected 640x480 16-colour mode is available";
    return;
  }
  graphics::opened o = graphics::open_window();
  failure = o.reason;
  switch (o.failure) {
    case graphics::open_failure::none: break;
    case graphics::open_failure::no_display: result = grNotDetected; return;
    case graphics::open_failure::display: result = grDisplayError; return;
    case graphics::open_failure::window: result = grWindowError; return;
  }
  *gdriver = VGA;
  *gmode = VGAHI;
  result = grOk;
  graphics::fill(0);
  text = std::make_unique<graphics::text_screen>(graphics::find_console_font());
  console::set_text_listener(show_text, nullptr);
  graphics::attach_window_to_console();
}

int graphresult() { return result; }

const char* grapherrormsg(int errorcode) {
  static std::string message;
  if (errorcode == result && !failure.empty()) return failure.c_str();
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

void cleardevice() { graphics::fill(0); }

void setcolor(int c) { colour = static_cast<std::uint8_t>(c & 15); }

void line(int x1, int y1, int x2, int y2) { graphics::draw_line(x1, y1, x2, y2, colour); }

void circle(int x, int y, int radius) { graphics::draw_circle(x, y, radius, colour); }
