// What the fuzz targets require of text shown on a UTF-8 terminal, checked without the C
// library's conversions: well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) and no control character, C0, DEL or C1.
#pragma once

#include <string_view>

namespace fuzz {

inline bool printable_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    unsigned long c;
    std::size_t n;
    if (b < 0x80) {
      c = b, n = 1;
    } else if (b >= 0xc2 && b <= 0xdf) {
      c = b & 0x1f, n = 2;
    } else if (b >= 0xe0 && b <= 0xef) {
      c = b & 0x0f, n = 3;
    } else if (b >= 0xf0 && b <= 0xf4) {
      c = b & 0x07, n = 4;
    } else {
      return false;
    }
    if (i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xc0) != 0x80) return false;
      c = c << 6 | (t & 0x3f);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) return false;
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return false;
    i += n;
  }
  return true;
}

}  // namespace fuzz
