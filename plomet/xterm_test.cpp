// plomet --terminal in a real terminal emulator: xterm as a VT340, which shows sixel graphics,
// on a private X server. Its keys are real key events (xterm ignores sent ones); what it shows
// is read back from the screen and compared with the PNG of the same run.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/harness/png_file.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/scratch_folder.h"
#include "testing/harness/x_server.h"

namespace {

TEST(PlometInXterm, ShowsTheSixelPictureOfTheRunPixelForPixel) {
  harness::x_server x(1024, 768, 24);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  const harness::scratch_folder scratch("plomet-in-xterm");
  ASSERT_NE(scratch.path(), "");
  const std::string picture = scratch / "xterm.png", status = scratch / "xterm.status";
  // 110 x 40 cells of 6 x 13 pixels: room for the picture at 1:1 above the last row. The status
  // is written where the test can see it; the shell then keeps the window as it is.
  const std::string command = std::string(PLOMET) + " --terminal --png " + picture + "; echo $? > " + status +
                              "; sleep 60";
  harness::pty_session xterm("/usr/bin/xterm",
                             {"-ti", "vt340", "-geometry", "110x40", "-T", "plomet in xterm", "-e", "sh", "-c", command},
                             {"DISPLAY=" + x.name(), "LC_ALL=C.UTF-8"});
  Window window = 0;
  ASSERT_TRUE(xterm.eventually([&] { return (window = x.find("plomet in xterm")) != 0 && x.is_viewable(window); }))
      << xterm.output();
  // Typed ahead, while the terminal is still being asked what it shows: it all stays input.
  x.type_keys(window, {"1", "period", "3", "Return", "2", "period", "7", "Return"}, 20);
  x.type_keys(window, {"a", "b", "c", "d", "e", "f", "g"}, 50);
  ASSERT_TRUE(xterm.eventually([&] { return std::filesystem::exists(status) && std::filesystem::file_size(status) > 0; }))
      << "plomet did not end";
  std::ifstream said(status);
  int ended = -1;
  said >> ended;
  EXPECT_EQ(ended, 0);
  const harness::png_file file = harness::read_png_as_rgb(picture);
  ASSERT_EQ(file.error, "");
  // The picture at the top left of the text area: where on the screen it is found whole.
  const harness::area on = x.on_screen(window);
  auto differ_at = [&](const std::vector<std::uint32_t>& screen, int ox, int oy, int step) {
    int differ = 0;
    for (int i = 0; i < 640 * 480; i += step) {
      const std::uint32_t got = screen[static_cast<std::size_t>((oy + i / 640) * on.width + ox + i % 640)];
      for (int k = 0; k < 3; ++k)
        differ += std::abs(static_cast<int>(got >> (16 - 8 * k) & 0xFF) -
                           file.pixels[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(k)]) > 2;
    }
    return differ;
  };
  // The text area's border is a few pixels wide.
  std::vector<std::uint32_t> screen;
  int left = -1, top = -1;
  xterm.eventually([&] {
    screen = x.pixels(window, 0, 0, on.width, on.height);
    if (screen.size() != static_cast<std::size_t>(on.width) * static_cast<std::size_t>(on.height)) return false;
    for (int oy = 0; oy <= 10 && oy + 480 <= on.height; ++oy)
      for (int ox = 0; ox <= 10 && ox + 640 <= on.width; ++ox)
        if (differ_at(screen, ox, oy, 97) == 0) return left = ox, top = oy, true;
    return false;
  });
  ASSERT_GE(left, 0) << "the picture is not on the screen";
  EXPECT_EQ(differ_at(screen, left, top, 1), 0) << "at " << left << ", " << top;
}

}  // namespace
