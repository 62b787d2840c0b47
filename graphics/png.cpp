#include "png.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "palette.h"

namespace graphics {
namespace {

// Where libpng's output goes, and the first failure on the way.
struct sink {
  std::FILE* file;
  int error;            // errno of a failed write, or 0
  char message[128];    // libpng's own complaint, when it is not the file's fault
};

void write_bytes(png_structp png, png_bytep data, std::size_t n) {
  auto* s = static_cast<sink*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, n, s->file) != n) {
    s->error = errno;
    png_error(png, "write failed");
  }
}

void flush_bytes(png_structp png) {
  auto* s = static_cast<sink*>(png_get_io_ptr(png));
  if (std::fflush(s->file) != 0) {
    s->error = errno;
    png_error(png, "write failed");
  }
}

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
  for (int i = 0; i < 16; ++i)
    colours[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                  static_cast<png_byte>(palette[i])};
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, picture.pixels[y]);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string write_png(const surface& picture, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return std::strerror(errno);
  sink s{file, 0, ""};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info) {
    png_set_write_fn(png, &s, write_bytes, flush_bytes);
    written = encode(png, info, picture);
  } else {
    std::snprintf(s.message, sizeof s.message, "out of memory");
  }
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0 && written) {
    s.error = errno;
    written = false;
  }
  if (written) return {};
  return s.error ? std::strerror(s.error) : s.message;
}

}  // namespace graphics
