// The console-font parser on arbitrary files: a font or nothing, never a read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (auto f = graphics::parse_psf(bytes)) {
    for (const auto& [code, glyph] : f->by_code_point)
      if (glyph >= f->glyphs.size() || code > 0x10FFFF) std::abort();
  }
  return 0;
}
