// plomet's picture on the screen of the terminal it runs in: as sixel graphics or by the kitty
// graphics protocol where the terminal says it has them and how large its text area is in
// pixels, at 1:1 where that area holds the picture and scaled down, whole, where it does not;
// else in character cells of its 16 colours, as large as the terminal holds. The picture
// takes the top left of the screen, the cursor waits on the row below it, and a terminal
// resized is drawn again at its new size. Keys come from standard input, as the console reads
// it; the terminal itself is the console's, lent through terminal_port.
#pragma once

#include <memory>

#include "graphics/window/backend.h"
#include "graphics/window/terminal_port.h"

namespace graphics::terminal {

/// How long a terminal has to answer the queries.
inline constexpr int answer_ms = 500;

/// The picture in the terminal that `port` lends, which must outlive it.
std::unique_ptr<backend> make_screen(terminal_port& port);

}  // namespace graphics::terminal
