#include "png.h"

#include <csetjmp>
#include <cstdio>
#include <new>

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

// The PNG itself; false when libpng gave up. libpng returns here through longjmp, so nothing
// in this function may need destroying.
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

}  // namespace

support::result<std::string> encode_png(const surface& picture) {
  sink s{{}, "out of memory"};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool encoded = false;
  if (info) {
    png_set_write_fn(png, &s, append_bytes, flush_nothing);
    encoded = encode(png, info, picture);
  }
  png_destroy_write_struct(&png, &info);
  if (!encoded) return support::failed(s.message);
  return std::move(s.bytes);
}

support::result<void> write_png(const surface& picture, support::output_file& file) {
  support::result<std::string> bytes = encode_png(picture);
  if (!bytes) return support::failed(bytes.reason());
  return file.write(bytes.value());
}

}  // namespace graphics
