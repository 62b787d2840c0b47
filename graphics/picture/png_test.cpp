// The picture file, read back with libpng as any viewer would: its size, its palette and every
// pixel, and the reasons it cannot be written.
#include "png.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "palette.h"
#include "testing/harness/png_file.h"

namespace {

using graphics::height;
using graphics::width;

std::string scratch(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string();
}

// The picture written to the file at `path`, opened for it first: the first failure.
support::result<void> write_png_to(const graphics::surface& picture, const std::string& path) {
  support::result<support::output_file> file = support::output_file::open(path);
  if (!file) return support::failed(file.reason());
  return graphics::write_png(picture, file.value());
}

TEST(PictureFile, HoldsEveryPixelAsAnIndexIntoTheSixteenColours) {
  static graphics::surface picture;
  // Every colour, in a pattern that differs from row to row and column to column.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels[y][x] = static_cast<std::uint8_t>((x * 7 + y * 3 + x / 5) % 16);
  const std::string path = scratch("picture.png");
  const support::result<void> written = write_png_to(picture, path);
  ASSERT_TRUE(written) << written.reason();
  harness::png_file file = harness::read_png(path);
  std::remove(path.c_str());
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(file.width, width);
  EXPECT_EQ(file.height, height);
  EXPECT_EQ(file.bit_depth, 8);
  EXPECT_EQ(file.colour_type, 3) << "indexed colour";
  ASSERT_EQ(file.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = static_cast<std::uint32_t>(file.palette[i][0] << 16 | file.palette[i][1] << 8 | file.palette[i][2]);
    EXPECT_EQ(rgb, graphics::palette[i] & 0xFFFFFF) << "colour " << i;
  }
  ASSERT_EQ(file.pixels.size(), static_cast<std::size_t>(width * height));
  int differ = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) differ += file.pixels[static_cast<std::size_t>(y * width + x)] != picture.pixels[y][x];
  EXPECT_EQ(differ, 0);
}

TEST(PictureFile, ThatCannotBeWrittenGivesTheSystemsReason) {
  static const graphics::surface picture{};
  const std::string directory = std::filesystem::temp_directory_path().string();
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"/nonexistent-directory/scene.png", "No such file or directory"},
      {directory, "Is a directory"},
      {"/dev/full", "No space left on device"},  // the file opens; the writing fails
  };
  for (const auto& c : cases) {
    const support::result<void> written = write_png_to(picture, c.path);
    ASSERT_FALSE(written) << c.path;
    EXPECT_EQ(written.reason(), c.reason) << c.path;
  }
}

}  // namespace
