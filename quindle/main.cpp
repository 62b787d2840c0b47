// quindle: interpolates x^4 + y^4 at a point on grids of 4 x 4 up to 10 x 10 nodes over a
// square from the origin, and shows how the error falls as the grid is refined.
#include <string>

#include "console/clear.h"
#include "console/command_line.h"
#include "console/keyboard.h"
#include "console/process.h"
#include "core/newton_2.h"
#include "quindle/function.h"
#include "report/report.h"
#include "report/sampling.h"

float z[core::grid_size][core::grid_size];

namespace {

const std::string usage = std::string(
    "Usage: quindle [-h | --help | --version]\n"
    "Interpolates x^4 + y^4 at a point with Newton's forward-difference formula for\n"
    "two variables on square grids of K x K nodes from the origin, K = 4 ... 10,\n"
    "and prints each result with its error, so that the error can be seen to fall\n"
    "as the grid is refined.\n"
    "\n"
    "Asks for the point on standard input: two real numbers, x and y, with a point\n"
    "as the decimal separator. The grid of K nodes has spacing 5/K and covers\n"
    "[0, 5 - 5/K]^2, from [0, 3.75]^2 for K = 4 to [0, 4.5]^2 for K = 10; a point\n"
    "outside it is extrapolated. Then waits for one key, and ends.\n"
    "\n") + output_labels +
    "\n"
    "Exit status: 0 after a run; 2 when the point cannot be read or an argument is\n"
    "given; 3 when the output cannot be written.\n";

}  // namespace

int main(int argc, char** argv) {
  console::start_program(argc, argv, {"quindle", QUINDLE_VERSION, usage.c_str()});

  float _x = 0, _y = 0;
  clrscr();
  const float y_ = point_dialogue(_x, _y, f_);

  const float last = 9.0f;
  for (float k = 3.0f; k <= last; k = k + 1.0f) {
    sample(k, power);
    result_block(k + 1, _x, _y, y_);
  }
  getch();
  console::flush_output();
  return console::exit_status::ok;
}
