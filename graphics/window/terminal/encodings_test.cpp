// The pictures as a terminal is sent them, decoded by other programs: sixel by libsixel's
// sixel2png, the kitty protocol's base64 by coreutils and its PNG by libpng.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "graphics/picture/palette.h"
#include "graphics/picture/png.h"
#include "kitty.h"
#include "sixel.h"
#include "testing/harness/terminal_output.h"

namespace graphics::terminal {
namespace {

class Encodings : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(work); }
  void TearDown() override { std::filesystem::remove_all(work); }
  const std::string work =
      (std::filesystem::temp_directory_path() / ("encodings-" + std::to_string(getpid()))).string();
};

TEST_F(Encodings, SixelHasEveryPixelInItsColourOfWholePercents) {
  // Sizes that end a band of six rows part of the way, and run-length counts of every kind:
  // noise, long runs of one colour, and every colour.
  struct size {
    int w, h;
  };
  std::mt19937 random(27);
  for (const size s : {size{1, 1}, size{7, 13}, size{64, 6}, size{200, 31}}) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(s.w * s.h));
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint8_t>(i % 5 == 0 ? random() % 16 : (i / 37) % 16);
    const harness::rgb_picture shown = harness::last_sixel(encode_sixel({s.w, s.h, pixels, palette_colours}), work);
    ASSERT_EQ(shown.error, "") << s.w << "x" << s.h;
    ASSERT_EQ(shown.width, s.w);
    ASSERT_EQ(shown.height, s.h);
    int differ = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const rgb want = palette_rgb(pixels[i]);
      const auto& got = shown.pixels[i];
      // 0xAA is 67 %, which comes back as 171; 0x55, 33 %, as 84.
      auto near = [](int a, int b) { return a >= b - 1 && a <= b + 1; };
      if (!near(got[0], want.red) || !near(got[1], want.green) || !near(got[2], want.blue)) ++differ;
    }
    EXPECT_EQ(differ, 0) << s.w << "x" << s.h;
  }
}

TEST_F(Encodings, KittyCarriesThePngWholeInChunks) {
  // Noise, so that the PNG is large: its base64 takes several commands of 4096 bytes.
  std::mt19937 random(27);
  const int w = 90, h = 70;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
  for (auto& p : pixels) p = random() & 0xFFFFFF;
  const support::result<std::string> png = encode_png(w, h, pixels);
  ASSERT_TRUE(png);
  const std::string sent = kitty_png(png.value());
  EXPECT_GT(harness::kitty_count(sent), 0);
  EXPECT_GT(sent.size(), 3 * 4096u);
  const harness::rgb_picture shown = harness::last_kitty(sent, work);
  ASSERT_EQ(shown.error, "");
  EXPECT_EQ(shown.width, w);
  EXPECT_EQ(shown.height, h);
  EXPECT_EQ(shown.packed(), pixels);
}

TEST(Base64, IsTheStandardAlphabetWithPadding) {
  // RFC 4648's test vectors, and bytes of every value.
  const std::pair<std::string, std::string> vectors[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},    {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [bytes, text] : vectors) EXPECT_EQ(base64(bytes), text) << text;
  EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

}  // namespace
}  // namespace graphics::terminal
