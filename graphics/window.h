// The window that presents the surface, and the keys pressed in it.
#pragma once

#include <string>

namespace graphics {

enum class open_failure { none, no_display, display, window };

struct opened {
  open_failure failure;
  std::string reason;  // one line, when it failed
  bool headless;       // SDL's dummy driver, asked for by name: nothing is shown, and keys
                       // come from standard input only
};

/// Opens the display and creates the window, hidden.
opened open_window();

/// Plugs the window into the console's key waits: each wait shows the window (the first
/// time) and the surface; a key pressed in the window ends the wait; closing the window ends
/// the program with status 0.
void attach_window_to_console();

/// Converts the surface through the palette and shows it, whole.
void present();

/// Shows the window, the first time it is called, and presents the surface: what each key
/// wait does first.
void show();

}  // namespace graphics
