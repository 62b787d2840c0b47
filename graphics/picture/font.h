// An 8 x 16 console font read from a PSF file (version 1 or 2, gzip-compressed or not), with
// the file's Unicode table. The file is outside input: every size and offset in it is
// checked, and anything that does not fit gives no font rather than a crash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/result.h"

namespace graphics {

struct font {
  /// Glyph rows, 16 bytes per glyph, the top row first, the leftmost pixel in the high bit.
  std::vector<std::array<std::uint8_t, 16>> glyphs;
  /// Unicode code point -> glyph.
  std::unordered_map<char32_t, std::uint16_t> by_code_point;

  /// The glyph for a code point, or nullptr.
  const std::array<std::uint8_t, 16>* glyph(char32_t c) const;
};

/// Parses the bytes of a PSF file (already decompressed). Only 8 x 16 fonts with a Unicode
/// table are accepted.
std::optional<font> parse_psf(const std::vector<std::uint8_t>& bytes);

/// Reads and parses a font file, gzip-compressed or plain; at most 1 MiB is read. The failure
/// says why there is no font: the system's reason the file cannot be read, or that it is empty
/// or not such a font.
support::result<font> load_font(const std::string& path);

/// The console font built into the programs (console-setup's Cyrillic VGA font): an 8 x 16
/// font with the Cyrillic of code page 866.
std::optional<font> find_console_font();

}  // namespace graphics
