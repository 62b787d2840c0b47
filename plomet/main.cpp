// plomet: interpolates x^1.75 + y^1.75 at a point on a 10 x 10 grid of spacing 0.5 from the
// origin, reports the value and its error, then draws the sampled surface as an oblique 3D
// picture, one layer per key press.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/clear.h"
#include "console/command_line.h"
#include "console/keyboard.h"
#include "console/process.h"
#include "console/text.h"
#include "graphics/console_link.h"
#include "graphics/graphics.h"
#include "graphics/picture/png.h"
#include "graphics/picture/surface.h"
#include "graphics/picture/svg.h"
#include "plomet/function.h"
#include "plomet/globals.h"
#include "plomet/graph.h"
#include "report/report.h"
#include "report/sampling.h"
#include "support/output_file.h"

namespace {

const std::string usage = std::string(
    "Usage: plomet [-t | --terminal] [--png FILE] [--svg FILE]\n"
    "       plomet -h | --help | --version\n"
    "Interpolates x^1.75 + y^1.75 at a point with Newton's forward-difference\n"
    "formula for two variables on the 10 x 10 grid of spacing 0.5 over [0, 4.5]^2\n"
    "(a point outside it is extrapolated), prints the result with its error, then\n"
    "draws the sampled surface in a window, or in the terminal, as an oblique 3D\n"
    "picture, one layer per key.\n"
    "\n"
    "Asks for the point on standard input: two real numbers, x and y, with a point\n"
    "as the decimal separator.\n"
    "\n") + output_labels +
    "\n"
    "Keys, pressed in the window or at the terminal: the first clears the report\n"
    "and draws the axes; the next ones the grid of the domain, the value stalks,\n"
    "the surface, the point's construction lines, and its height with a circle; the\n"
    "seventh key ends the program, and so does closing the window.\n"
    "\n"
    "  -t, --terminal\n"
    "              draw in the terminal instead of a window (over ssh, say): as\n"
    "              sixel or kitty graphics where the terminal says it has them,\n"
    "              else in coloured character cells; the report stays on the\n"
    "              screen until the first key, the finished picture above the\n"
    "              prompt after the seventh\n"
    "  --png FILE  when the seventh key ends the scene, also write the finished\n"
    "              picture to FILE: a 640x480 PNG of 8-bit indices into the 16\n"
    "              colours\n"
    "  --svg FILE  the same as an SVG 1.1 document: the picture's lines and\n"
    "              circles as vector graphics, on the pixels of the PNG\n"
    "Each FILE is checked before the point is asked for, and a regular file is\n"
    "replaced only by a whole picture; the two options may not name one file.\n"
    "\n"
    "Without --terminal it needs an X11 or Wayland display (DISPLAY,\n"
    "WAYLAND_DISPLAY; X11 when both are set); with SDL_VIDEODRIVER=dummy it runs\n"
    "without one, the picture in memory only and the keys from standard input, and\n"
    "so does a run with --png or --svg where no display is set.\n"
    "\n"
    "Exit status: 0 after a run; 1 when no graphics display can be opened, or it\n"
    "goes away, or --terminal finds no terminal to draw in; 2 when the point\n"
    "cannot be read or an argument is wrong; 3 when the output or the picture\n"
    "cannot be written; 4 when the window is closed before the seventh key while a\n"
    "picture is asked for, which is then not written.\n";

// A file name as a message shows it: whole, however long, its controls escaped.
std::string shown(std::string_view file) { return console::from_outside(file, std::string_view::npos); }

std::string cannot_write(std::string_view file) { return "cannot write the picture to " + shown(file); }

// The picture files asked for: the raster's (--png) and the drawing's (--svg), open from the
// start of the run to its end.
struct picture_files {
  std::optional<support::output_file> png, svg;
};

// Before anything is asked or drawn: two options naming one file end the program with status
// bad_input; a picture file that cannot be written is reported on standard error, naming it
// and the reason, and ends it with status cannot_write. From then on, closing the window
// before the seventh key is said to lose the pictures.
picture_files open_picture_files(const char* png, const char* svg) {
  if (png && svg && support::names_one_file(png, svg)) {
    console::say("--png " + shown(png) + " and --svg " + shown(svg) + " are the same file");
    console::end_program(console::exit_status::bad_input);
  }
  auto open = [](const char* file) {
    support::result<support::output_file> opened = support::output_file::open(file);
    if (!opened) console::fail(console::exit_status::cannot_write, cannot_write(file), opened.reason());
    return std::move(opened).value();
  };
  picture_files files;
  if (png) files.png.emplace(open(png));
  if (svg) files.svg.emplace(open(svg));
  if (png || svg) console::lost_when_closed("the window was closed before the seventh key: no picture was written");
  return files;
}

// Writes the finished picture to the files asked for. Each that cannot be written is reported
// as above, and then the program ends with status cannot_write.
void keep_picture(picture_files& files) {
  bool kept = true;
  auto keep = [&](const support::output_file& file, const support::result<void>& written) {
    if (written) return;
    console::report_failure(cannot_write(file.path()), written.reason());
    kept = false;
  };
  if (files.png) keep(*files.png, graphics::write_png(graphics::drawing_surface(), *files.png));
  if (files.svg) keep(*files.svg, graphics::write_svg(graphics::drawn(), *files.svg));
  if (!kept) console::end_program(console::exit_status::cannot_write);
}

}  // namespace

int main(int argc, char** argv) {
  const char* png = nullptr;
  const char* svg = nullptr;
  bool terminal = false;
  const console::value_option options[] = {{"--png", "FILE", &png}, {"--svg", "FILE", &svg}};
  const console::switch_option switches[] = {{"--terminal", 't', &terminal}};
  console::start_program(argc, argv, {"plomet", QUINDLE_VERSION, usage.c_str(), options, switches});
  picture_files pictures = open_picture_files(png, svg);
  // A run that keeps its picture in a file can do without a window.
  graphics::show_surface_in(terminal     ? graphics::surface_place::terminal
                            : png || svg ? graphics::surface_place::window_or_memory
                                         : graphics::surface_place::window);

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
  sample(k, power);
  y = result_block(k + 1, _x, _y, y_);
  graphics::title_key_waits(scene_titles());
  graph();
  console::flush_output();
  keep_picture(pictures);
  return console::exit_status::ok;
}
