// An 8 x 16 console font parsed from the bytes of a PSF file (version 1 or 2), with the file's
// Unicode table. The parser takes the bytes as outside input: every size and offset in them is
// checked, and anything that does not fit gives no font rather than a crash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace graphics {

struct font {
  /// Glyph rows, 16 bytes per glyph, the top row first, the leftmost pixel in the high bit.
  std::vector<std::array<std::uint8_t, 16>> glyphs;
  /// Unicode code point -> glyph.
  std::unordered_map<char32_t, std::uint16_t> by_code_point;

  /// The glyph for a code point, or nullptr.
  const std::array<std::uint8_t, 16>* glyph(char32_t c) const;
};

/// Parses the bytes of a PSF file (not compressed). Only 8 x 16 fonts with a Unicode
/// table are accepted.
std::optional<font> parse_psf(const std::vector<std::uint8_t>& bytes);

/// The console font built into the programs (console-setup's Cyrillic VGA font): an 8 x 16
/// font with the Cyrillic of code page 866.
std::optional<font> find_console_font();

}  // namespace graphics
