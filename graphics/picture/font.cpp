#include "font.h"

#include <cstddef>

namespace graphics {
namespace {

constexpr int glyph_height = 16;

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void add_code_point(font& f, char32_t c, std::uint16_t glyph) {
  if (c <= 0x10FFFF) f.by_code_point.emplace(c, glyph);  // the first glyph listed wins
}

// PSF1: 2 magic bytes, mode, height; 256 or 512 glyphs of 8 x height; with mode bit 1 (or 2)
// a table follows: for each glyph 16-bit code points, 0xFFFE before sequences, 0xFFFF at the end.
std::optional<font> parse_psf1(const std::vector<std::uint8_t>& b) {
  if (b.size() < 4) return std::nullopt;
  const int mode = b[2], height = b[3];
  if (height != glyph_height || !(mode & 0x06)) return std::nullopt;
  const std::size_t count = (mode & 0x01) ? 512 : 256;
  std::size_t at = 4;
  if (b.size() < at + count * glyph_height) return std::nullopt;
  font f;
  f.glyphs.resize(count);
  for (std::size_t g = 0; g < count; ++g)
    for (int row = 0; row < glyph_height; ++row) f.glyphs[g][row] = b[at++];
  std::size_t g = 0;
  bool in_sequence = false;
  while (g < count && at + 1 < b.size()) {
    unsigned c = b[at] | b[at + 1] << 8;
    at += 2;
    if (c == 0xFFFF) {
      ++g;
      in_sequence = false;
    } else if (c == 0xFFFE) {
      in_sequence = true;  // combining sequences are not used here
    } else if (!in_sequence) {
      add_code_point(f, c, static_cast<std::uint16_t>(g));
    }
  }
  return f;
}

// One UTF-8 character at b[at], advancing `at`; 0xFFFFFFFF when malformed.
char32_t utf8_at(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end) {
  unsigned c = b[at++];
  int more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFFFFFF;
  char32_t cp = more == 0 ? c : c & (0x3F >> more);
  while (more-- > 0) {
    if (at >= end || (b[at] & 0xC0) != 0x80) return 0xFFFFFFFF;
    cp = cp << 6 | (b[at++] & 0x3F);
  }
  return cp;
}

// PSF2: a 32-byte little-endian header (magic, version, header size, flags, count, bytes per
// glyph, height, width); glyphs; with flag 1 a UTF-8 table: per glyph its characters, 0xFE
// before sequences, 0xFF at the end.
std::optional<font> parse_psf2(const std::vector<std::uint8_t>& b) {
  if (b.size() < 32) return std::nullopt;
  const std::uint32_t header = le32(b, 8), flags = le32(b, 12), count = le32(b, 16),
                      size = le32(b, 20), height = le32(b, 24), width = le32(b, 28);
  if (width != 8 || height != glyph_height || size != glyph_height || !(flags & 1))
    return std::nullopt;
  if (count == 0 || count > 65536 || header < 32 || header > b.size()) return std::nullopt;
  if ((b.size() - header) / size < count) return std::nullopt;
  font f;
  f.glyphs.resize(count);
  std::size_t at = header;
  for (std::uint32_t g = 0; g < count; ++g)
    for (int row = 0; row < glyph_height; ++row) f.glyphs[g][row] = b[at++];
  std::uint32_t g = 0;
  bool in_sequence = false;
  while (g < count && at < b.size()) {
    if (b[at] == 0xFF) {
      ++at;
      ++g;
      in_sequence = false;
    } else if (b[at] == 0xFE) {
      ++at;
      in_sequence = true;
    } else {
      char32_t c = utf8_at(b, at, b.size());
      if (!in_sequence && c != 0xFFFFFFFF) add_code_point(f, c, static_cast<std::uint16_t>(g));
    }
  }
  return f;
}

}  // namespace

const std::array<std::uint8_t, 16>* font::glyph(char32_t c) const {
  auto it = by_code_point.find(c);
  return it == by_code_point.end() ? nullptr : &glyphs[it->second];
}

std::optional<font> parse_psf(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) return parse_psf1(bytes);
  if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A && bytes[3] == 0x86)
    return parse_psf2(bytes);
  return std::nullopt;
}

// console_font.psf's bytes, built in (this folder's CMakeLists.txt).
extern const std::uint8_t console_font_file[];
extern const std::size_t console_font_file_size;

std::optional<font> find_console_font() {
  return parse_psf(std::vector<std::uint8_t>(console_font_file, console_font_file + console_font_file_size));
}

}  // namespace graphics
