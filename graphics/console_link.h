// Where the graphics layer meets the console: the console's text appears on the surface, and
// key waits show the window and take key presses from it. The rest of graphics/ knows nothing
// of the console.
#pragma once

namespace graphics {

class text_screen;

/// Shows the console's transcript on `text`, plugs the window into the console's key waits
/// (each wait shows the window and its picture; a key pressed in it ends the wait; closing it
/// ends the program with status ok), and has the window closed at exit. `text` must outlive
/// the program's waits.
void link_to_console(text_screen& text);

}  // namespace graphics
