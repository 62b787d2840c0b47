/*
 * Decodes a whole PNG into memory with libpng, either as stored or converted to 8-bit RGB, and
 * reports failure as text in the result's error rather than by throwing. The public readers all go
 * through read(), which owns the FILE and the libpng structs, while decode() makes the calls that
 * may jump out on a bad file. The picture reader then regroups the RGB bytes into one triple a
 * pixel.
 */
#include "png_file.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

namespace harness {
namespace {

// libpng returns here through longjmp on a bad file, so nothing in here may need destroying;
// `out` is filled in place.
bool decode(png_structp png, png_infop info, std::FILE* file, bool as_rgb, png_file* out) {
  // A jump lands here as a non-zero setjmp. What `out` got before it stays, so a truncated file
  // can leave a size and pixels beside the error.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  if (as_rgb) {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Without this, png_get_rowbytes below would still count stored rows: 10 pixels of an 8-bit
    // palette image are 10 bytes stored, but 30 as RGB.
    png_read_update_info(png, info);
  }
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->bit_depth = png_get_bit_depth(png, info);
  out->colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int n = 0;
  if (png_get_PLTE(png, info, &colours, &n))
    for (int i = 0; i < n; ++i) out->palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  // Rows follow each other with no gap, and each starts on a whole byte: 10 pixels of 1 bit take 2
  // bytes.
  const std::size_t row = png_get_rowbytes(png, info);
  out->pixels.resize(row * static_cast<std::size_t>(out->height));
  for (int y = 0; y < out->height; ++y) png_read_row(png, out->pixels.data() + row * static_cast<std::size_t>(y), nullptr);
  png_read_end(png, nullptr);
  return true;
}

png_file read(const std::string& path, bool as_rgb) {
  png_file out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    out.error = "cannot open " + path;
    return out;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || !decode(png, info, file, as_rgb, &out)) out.error = "not a readable PNG: " + path;
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return out;
}

}  // namespace

png_file read_png(const std::string& path) { return read(path, false); }

png_file read_png_as_rgb(const std::string& path) { return read(path, true); }

rgb_picture read_png_picture(const std::string& path) {
  const png_file file = read_png_as_rgb(path);
  rgb_picture p;
  p.error = file.error;
  if (!p.error.empty()) return p;
  p.width = file.width;
  p.height = file.height;
  for (std::size_t i = 0; i + 2 < file.pixels.size(); i += 3)
    p.pixels.push_back({file.pixels[i], file.pixels[i + 1], file.pixels[i + 2]});
  return p;
}

}  // namespace harness
