// Pictures by the kitty graphics protocol: an application program command ("ESC _ G keys ;
// payload ESC \") that carries the image in base64, in chunks of at most 4096 bytes, and shows
// it at the cursor. The image has an id of the program's own, so that the next picture can
// take its place.
#pragma once

#include <string>
#include <string_view>

namespace graphics::terminal {

/// The id of plomet's image in the terminal.
inline constexpr int kitty_image = 6400;

/// Shows the PNG file `png` at the cursor, which stays where it is; the terminal answers
/// nothing, not even an error.
std::string kitty_png(std::string_view png);

/// Takes the image away, from the screen and from the terminal's memory.
std::string kitty_delete();

/// `bytes` in base64 (RFC 4648, with padding).
std::string base64(std::string_view bytes);

}  // namespace graphics::terminal
