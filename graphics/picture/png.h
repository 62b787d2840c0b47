// The picture as a file: a PNG of 640 x 480 palette indices, one byte each, with the 16
// colours of the graphics mode as its palette, so that it holds exactly what the surface
// holds. And a picture of other colours (the surface scaled) as a PNG of RGB.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "support/output_file.h"
#include "support/result.h"
#include "surface.h"

namespace graphics {

/// The bytes of the PNG file of the picture. Fails only when libpng does (out of memory).
support::result<std::string> encode_png(const surface& picture);

/// The bytes of a PNG file of w x h pixels, 0xRRGGBB row by row (a picture scaled, whose
/// colours are no longer the palette's), as 8-bit RGB. Fails when libpng does, or when there
/// are not w * h pixels.
support::result<std::string> encode_png(int w, int h, std::span<const std::uint32_t> pixels);

/// Writes the picture as a PNG to `file`, replacing a regular file only with a complete one
/// (support/output_file.h). The failure's reason is the system's text, such as "No space left
/// on device".
support::result<void> write_png(const surface& picture, support::output_file& file);

}  // namespace graphics
