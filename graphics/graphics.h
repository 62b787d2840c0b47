// The drawing operations the programs call, in the manner of the classic PC graphics
// libraries: open the graphics surface, then clear it and draw lines and circles in one of
// 16 colours. This layer owns the one surface, 640 x 480 (see surface.h), which a window
// shows, and the record of what was drawn on it (drawing.h), which a vector picture shows.
#pragma once

#include "graphics/picture/drawing.h"

namespace graphics {
struct surface;
/// The surface the operations below draw on.
surface& drawing_surface();
/// The lines and circles drawn on it since it was last cleared (by cleardevice or initgraph),
/// in the order drawn: what a vector picture of it is made of.
const drawing& drawn();

/// Where initgraph shows the surface.
enum class surface_place {
  window,            ///< in a window on the display it detects, or it fails
  window_or_memory,  ///< the same, but where no display is set (nor SDL_VIDEODRIVER) in
                     ///< memory only, without failing, as on SDL's dummy driver: for a run that
                     ///< writes the picture to a file
  terminal,          ///< in the terminal the program runs in (see window/terminal/screen.h)
};

/// Where the next initgraph shows the surface; a window unless said otherwise.
void show_surface_in(surface_place place);
}  // namespace graphics

/// Driver selector that asks initgraph to detect the display, and the one mode there is:
/// 640 x 480 in 16 colours.
inline constexpr int DETECT = 0;
inline constexpr int VGA = 9;
inline constexpr int VGAHI = 2;

/// Results of graphresult: 0 when the surface is ready, negative otherwise.
inline constexpr int grOk = 0;
inline constexpr int grNoInitGraph = -1;
inline constexpr int grNotDetected = -2;
inline constexpr int grDisplayError = -3;
inline constexpr int grWindowError = -4;

/// Opens the graphics surface. With *gdriver == DETECT the display is detected: an X11 or
/// Wayland display (DISPLAY or WAYLAND_DISPLAY; X11 when both are set), or the SDL video
/// driver named in SDL_VIDEODRIVER (its "dummy" driver serves as a display without a window;
/// keys then come from standard input); or, as show_surface_in says, the terminal, or memory
/// alone. On success *gdriver and *gmode name the 640 x 480, 16-colour mode, the text the
/// program writes appears on the surface as on a console (in a window), and key waits watch
/// the window too, or draw in the terminal. No driver file is loaded: `path` is accepted and
/// not used.
void initgraph(int* gdriver, int* gmode, const char* path);

/// grOk after a successful initgraph, a negative code otherwise.
int graphresult();

/// A one-line text for any error code; for the last failure it includes the reason the
/// display system gave.
const char* grapherrormsg(int errorcode);

/// The whole surface becomes black.
void cleardevice();

/// The palette index (0..15) for the following lines and circles.
void setcolor(int colour);

/// A solid line one pixel wide between two points, both included, clipped to the surface.
void line(int x1, int y1, int x2, int y2);

/// The outline of a circle, clipped to the surface.
void circle(int x, int y, int radius);
