// plomet: interpolates x^1.75 + y^1.75 at a point on a 10 x 10 grid of spacing 0.5 from the
// origin, reports the value and its error, then draws the sampled surface as an oblique 3D
// picture, one layer per key press.
#include "console/keyboard.h"
#include "console/process.h"
#include "console/screen.h"
#include "console/text.h"
#include "graphics/graphics.h"
#include "plomet/function.h"
#include "plomet/globals.h"
#include "plomet/graph.h"
#include "report/report.h"

namespace {

constexpr const char* usage =
    "Usage: plomet\n"
    "Interpolates x^1.75 + y^1.75 at a point with Newton's forward-difference formula for two\n"
    "variables on a 10x10 grid of spacing 0.5 from the origin, prints the result with its\n"
    "relative error in percent, then draws the sampled surface in a window, one layer per key\n"
    "(seven keys in all).\n"
    "Reads two real numbers from standard input, x and y, with a point as the decimal\n"
    "separator. Needs an X11 or Wayland display; SDL_VIDEODRIVER=dummy runs it without one\n"
    "(the keys then come from standard input).\n"
    "Exit status: 0 after a run; 1 when no graphics display can be opened; 2 when a coordinate\n"
    "cannot be read or an argument is given; 3 when the output cannot be written.\n";

}  // namespace

int main(int argc, char** argv) {
  console::start_program(argc, argv, {"plomet", QUINDLE_VERSION, usage});

  int gdriver = DETECT, gmode = 0, errorcode = 0;
  clrscr();
  initgraph(&gdriver, &gmode, "");
  errorcode = graphresult();
  if (errorcode != grOk) {
    console::put("Graphics error: ");
    console::put(grapherrormsg(errorcode));
    console::put("\n");
    console::put("Press any key to halt:");
    getch();
    return console::exit_status::no_graphics;
  }

  const float y_ = point_dialogue(_x, _y, f_);
  const float k = 9.0f;
  sample(k, f_);
  y = result_block(k + 1, _x, _y, y_);
  graph();
  console::flush_output();
  return console::exit_status::ok;
}
