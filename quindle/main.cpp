// quindle: interpolates x^4 + y^4 at a point on grids of 4 x 4 up to 10 x 10 nodes over a
// square from the origin, and shows how the error falls as the grid is refined.
#include "console/keyboard.h"
#include "console/process.h"
#include "console/screen.h"
#include "core/newton_2.h"
#include "quindle/function.h"
#include "report/report.h"

float z[10][10];

namespace {

constexpr const char* usage =
    "Usage: quindle\n"
    "Interpolates x^4 + y^4 at a point with Newton's forward-difference formula for two\n"
    "variables, on grids of 4x4 up to 10x10 nodes over a square from the origin, and\n"
    "prints each result with its relative error in percent.\n"
    "Reads two real numbers from standard input, x and y, with a point as the decimal\n"
    "separator; then waits for one key.\n"
    "Exit status: 0 after a run; 2 when a coordinate cannot be read or an argument is given;\n"
    "3 when the output cannot be written.\n";

}  // namespace

int main(int argc, char** argv) {
  console::start_program(argc, argv, {"quindle", QUINDLE_VERSION, usage});

  float _x = 0, _y = 0;
  clrscr();
  const float y_ = point_dialogue(_x, _y, f_);

  const float last = 9.0f;
  for (float k = 3.0f; k <= last; k = k + 1.0f) {
    sample(k, f_);
    result_block(k + 1, _x, _y, y_);
  }
  getch();
  console::flush_output();
  return console::exit_status::ok;
}
