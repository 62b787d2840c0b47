// The picture as a file: a PNG of 640 x 480 palette indices, one byte each, with the 16
// colours of the graphics mode as its palette, so that it holds exactly what the surface
// holds.
#pragma once

#include <string>

#include "surface.h"

namespace graphics {

/// Writes the picture to the file at `path`, replacing it. Returns an empty string when the
/// whole file was written, otherwise the reason it was not (the system's text, such as
/// "No space left on device"); a partly written file is left as it is.
std::string write_png(const surface& picture, const char* path);

}  // namespace graphics
