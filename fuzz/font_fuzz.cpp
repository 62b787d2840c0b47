// The console-font parser, two ways.
// - Round trip: the input chooses a font (PSF1 or PSF2, the glyph count, glyph rows, and each
//   glyph's table entry: code points, then perhaps a combining sequence); it is written out as
//   a PSF file and parsed back, and the glyphs and the code-point map must be exactly those
//   chosen (the first glyph that lists a code point wins; sequences map nothing).
// - Arbitrary bytes: a font or nothing, never a read out of bounds, and a map that only names
//   glyphs that exist.
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "graphics/picture/font.h"

namespace {

using bytes = std::vector<std::uint8_t>;

void le32(bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void utf8(bytes& b, char32_t c) {
  if (c < 0x80) {
    b.push_back(static_cast<std::uint8_t>(c));
  } else if (c < 0x800) {
    b.push_back(static_cast<std::uint8_t>(0xc0 | c >> 6));
    b.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    b.push_back(static_cast<std::uint8_t>(0xe0 | c >> 12));
    b.push_back(static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3f)));
    b.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3f)));
  } else {
    b.push_back(static_cast<std::uint8_t>(0xf0 | c >> 18));
    b.push_back(static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3f)));
    b.push_back(static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3f)));
    b.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3f)));
  }
}

// A code point a table can hold: 16 bits for PSF1 (but not its two markers), any scalar value
// for PSF2.
char32_t code_point(FuzzedDataProvider& in, bool psf2) {
  if (!psf2) return in.ConsumeIntegralInRange<char32_t>(0, 0xfffd);
  char32_t c = in.ConsumeIntegralInRange<char32_t>(0, 0x10ffff - 0x800);
  return c >= 0xd800 ? c + 0x800 : c;  // around the surrogates
}

void round_trip(FuzzedDataProvider& in) {
  const bool psf2 = in.ConsumeBool();
  const std::size_t count = psf2 ? in.ConsumeIntegralInRange<std::size_t>(1, 600) : in.ConsumeBool() ? 512 : 256;
  graphics::font chosen;
  chosen.glyphs.resize(count);
  for (auto& g : chosen.glyphs)
    for (auto& row : g) row = in.ConsumeIntegral<std::uint8_t>();

  bytes file;
  if (psf2) {
    const std::uint32_t header = 32 + in.ConsumeIntegralInRange<std::uint32_t>(0, 16);
    file = {0x72, 0xb5, 0x4a, 0x86};
    for (std::uint32_t v : {0u, header, 1u, static_cast<std::uint32_t>(count), 16u, 16u, 8u}) le32(file, v);
    file.resize(header, 0);
  } else {
    const std::uint8_t has_table = in.PickValueInArray<std::uint8_t>({0x02, 0x04, 0x06});
    file = {0x36, 0x04, static_cast<std::uint8_t>((count == 512 ? 0x01 : 0x00) | has_table), 16};
  }
  for (const auto& g : chosen.glyphs) file.insert(file.end(), g.begin(), g.end());
  auto entry = [&](char32_t c) {
    if (psf2)
      utf8(file, c);
    else
      file.push_back(static_cast<std::uint8_t>(c)), file.push_back(static_cast<std::uint8_t>(c >> 8));
  };
  auto marker = [&](bool end) {
    if (psf2)
      file.push_back(end ? 0xff : 0xfe);
    else
      entry(end ? 0xffff : 0xfffe);
  };
  for (std::size_t g = 0; g < count; ++g) {
    for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
      const char32_t c = code_point(in, psf2);
      entry(c);
      chosen.by_code_point.emplace(c, static_cast<std::uint16_t>(g));
    }
    if (in.ConsumeBool()) {  // a combining sequence: maps nothing
      marker(false);
      for (int n = in.ConsumeIntegralInRange(1, 3); n > 0; --n) entry(code_point(in, psf2));
    }
    marker(true);
  }

  const auto parsed = graphics::parse_psf(file);
  if (!parsed || parsed->glyphs != chosen.glyphs || parsed->by_code_point != chosen.by_code_point) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 'R') {
    FuzzedDataProvider in(data + 1, size - 1);
    round_trip(in);
    return 0;
  }
  bytes file(data, data + size);
  if (auto f = graphics::parse_psf(file)) {
    for (const auto& [code, glyph] : f->by_code_point)
      if (glyph >= f->glyphs.size() || code > 0x10FFFF) std::abort();
  }
  return 0;
}
