#include "png.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <png.h>

#include "palette.h"

namespace graphics {
namespace {

// Where libpng's output goes, and its complaint when it gives up.
struct sink {
  std::string bytes;
  char message[128];
};

void append_bytes(png_structp png, png_bytep data, std::size_t n) {
  bool appended = true;
  try {
    static_cast<sink*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), n);
  } catch (const std::bad_alloc&) {
    appended = false;  // no exception may cross libpng's frames: its error path instead
  }
  if (!appended) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

// libpng's errors come here, and go back to encode's setjmp (libpng's default would print).
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* s = static_cast<sink*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The PNG of the surface; false when libpng gave up. libpng returns here through longjmp, so
// nothing in this function may need destroying.
bool encode(png_structp png, png_infop info, const surface& picture) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    const rgb c = palette_rgb(i);
    colours[i] = {c.red, c.green, c.blue};
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, picture.pixels[y]);
  png_write_end(png, info);
  return true;
}

// The PNG of w x h pixels of 0xRRGGBB, each row made in `row` (w * 3 bytes), as above.
bool encode(png_structp png, png_infop info, int w, int h, const std::uint32_t* pixels, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      row[3 * x] = static_cast<png_byte>(p >> 16);
      row[3 * x + 1] = static_cast<png_byte>(p >> 8);
      row[3 * x + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

// The bytes that `encode_with` has libpng write, or libpng's complaint.
template <class Encode>
support::result<std::string> encoded(Encode encode_with) {
  sink s{{}, "out of memory"};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool done = false;
  if (info) {
    png_set_write_fn(png, &s, append_bytes, flush_nothing);
    done = encode_with(png, info);
  }
  png_destroy_write_struct(&png, &info);
  if (!done) return support::failed(s.message);
  return std::move(s.bytes);
}

}  // namespace

support::result<std::string> encode_png(const surface& picture) {
  return encoded([&](png_structp png, png_infop info) { return encode(png, info, picture); });
}

support::result<std::string> encode_png(int w, int h, std::span<const std::uint32_t> pixels) {
  if (w <= 0 || h <= 0 || pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    return support::failed("no picture of that size");
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
  return encoded([&](png_structp png, png_infop info) { return encode(png, info, w, h, pixels.data(), row.data()); });
}

support::result<void> write_png(const surface& picture, support::output_file& file) {
  support::result<std::string> bytes = encode_png(picture);
  if (!bytes) return support::failed(bytes.reason());
  return file.write(bytes.value());
}

}  // namespace graphics
