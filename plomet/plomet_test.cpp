// plomet as a user runs it, without a window: SDL's dummy driver, keys from standard input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/term_by_term.h"
#include "graphics/picture/surface.h"
#include "plomet/function.h"
#include "plomet/globals.h"
#include "testing/harness/png_file.h"
#include "testing/harness/process.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/raster_reference.h"
#include "testing/harness/svg_file.h"
#include "testing/harness/texts.h"

namespace {

using harness::run;

using harness::prompt_cp866;

const std::vector<std::string> headless = {"LC_ALL=C", "SDL_VIDEODRIVER=dummy"};
const std::vector<std::string> no_display = {"LC_ALL=C", "SDL_VIDEODRIVER=", "DISPLAY=",
                                             "WAYLAND_DISPLAY="};

// Reports worked out with the independent exact model (testing/model/model.py): inside the
// grid, outside it (extrapolated), and at a negative coordinate, where the exact value is not
// a number but the point is still interpolated.
struct point_case {
  const char* input;  // the point, then the seven keys
  const char* report;
};

const point_case points[] = {
    {"1.3 2.7\nabcdefg",
     "x=\ny=\n\nYtochn=7.269753\nResultation :)\n\nkol_razb=10   y~7.269767\np=0.000203%\n\n"},
    {"6\n0.25\n1234567",
     "x=\ny=\n\nYtochn=23.09034\nResultation :)\n\nkol_razb=10   y~22.295223\np=3.443502%\n\n"},
    {"-1 2\n1234567",
     "x=\ny=\n\nYtochn=nan\nResultation :)\n\nkol_razb=10   y~5.313826\np=nan%\n\n"},
};

TEST(Plomet, ReportsThePointAndEndsAfterTheSeventhKey) {
  for (const auto& c : points) {
    auto o = run(PLOMET, c.input, headless);
    EXPECT_EQ(o.out, prompt_cp866 + c.report) << c.input;
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
  }
}

TEST(Plomet, TenMillionBlankLinesBeforeThePointDoNotStallTheConsole) {
  // Each is echoed on the console in the window, which scrolls for every one of them. From a
  // file, so that the program's silence while it reads is all the harness sees: one that takes
  // seconds per million lines is ended as hanging.
  auto o = harness::run_with_long_input(PLOMET, 10'000'000, '\n', points[0].input, headless);
  EXPECT_EQ(o.out, prompt_cp866 + points[0].report);
  EXPECT_EQ(o.status, 0);
}

TEST(Plomet, WithoutADisplaySaysSoAsksNothingAndEndsWithStatusOne) {
  auto o = run(PLOMET, "1 1\n", no_display);
  EXPECT_EQ(o.out,
            "Graphics error: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set " + harness::way_out +
                "\nPress any key to halt:");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "");
}

TEST(Plomet, ADisplayThatCannotBeOpenedIsNamedWithTheWayOut) {
  // No X server runs on display 65000, nor a Wayland compositor on a socket of that name (in
  // a folder where such sockets are looked for).
  const std::string cut = std::string(40, 'w') + "...";
  struct {
    std::vector<std::string> env;
    std::string text;
  } cases[] = {
      {{"DISPLAY=:65000", "WAYLAND_DISPLAY="},
       "cannot open the X display \":65000\": is an X server running there?"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=none-65000", "XDG_RUNTIME_DIR=/tmp"},
       "cannot open the Wayland display \"none-65000\": is a Wayland compositor running there?"},
      // A driver asked for by name, without its display, or one SDL does not have.
      {{"SDL_VIDEODRIVER=wayland", "WAYLAND_DISPLAY="},
       "cannot open the Wayland display: WAYLAND_DISPLAY is not set, and at its default \"wayland-0\": is a Wayland "
       "compositor running there?"},
      {{"SDL_VIDEODRIVER=x11", "DISPLAY="}, "cannot open the X display: DISPLAY is not set"},
      {{"SDL_VIDEODRIVER=foo"}, "cannot open the display: foo not available"},
      // The values are outside input like any other, escaped and cut: a line feed or an escape
      // sequence would break the line or drive the terminal, and a long value would make the
      // line a page.
      {{"DISPLAY=:65000\n", "WAYLAND_DISPLAY="},
       "cannot open the X display \":65000\\x0a\": is an X server running there?"},
      {{"DISPLAY=\x1b[31m:65000", "WAYLAND_DISPLAY="},
       "cannot open the X display \"\\x1b[31m:65000\": is an X server running there?"},
      {{"DISPLAY=" + std::string(200, 'w'), "WAYLAND_DISPLAY="},
       "cannot open the X display \"" + cut + "\": is an X server running there?"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=none\n"},
       "cannot open the Wayland display \"none\\x0a\": is a Wayland compositor running there?"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=\x1b[31mnone"},
       "cannot open the Wayland display \"\\x1b[31mnone\": is a Wayland compositor running there?"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=" + std::string(200, 'w')},
       "cannot open the Wayland display \"" + cut + "\": is a Wayland compositor running there?"},
      // Shown in the output's character set, as the rest of the line.
      {{"DISPLAY=:\xd0\xb6", "WAYLAND_DISPLAY=", "LC_ALL=C.UTF-8"},
       "cannot open the X display \":\xd0\xb6\": is an X server running there?"},
      {{"SDL_VIDEODRIVER=foo\n"}, "cannot open the display: foo\\x0a not available"},
      {{"SDL_VIDEODRIVER=\x1b[31mfoo"}, "cannot open the display: \\x1b[31mfoo not available"},
      {{"SDL_VIDEODRIVER=" + std::string(200, 'w')}, "cannot open the display: " + cut + " not available"},
  };
  // Where libwayland looks for its default display, wayland-0: nowhere that has one.
  const std::string runtime = std::filesystem::temp_directory_path() / ("runtime-" + std::to_string(getpid()));
  std::filesystem::create_directory(runtime);
  for (auto& c : cases) {
    // Leak checking is off: the D-Bus library that SDL's drivers load leaves allocations
    // behind at exit.
    c.env.insert(c.env.end(),
                 {"LC_ALL=C", "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=" + runtime, "ASAN_OPTIONS=detect_leaks=0"});
    auto o = run(PLOMET, "1 1\n", c.env);
    EXPECT_EQ(o.out, "Graphics error: " + c.text + " " + harness::way_out + "\nPress any key to halt:");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "");
  }
  std::filesystem::remove(runtime);
}

TEST(Plomet, BadInputIsReportedAndNothingIsComputed) {
  auto o = run(PLOMET, "1,5 2\n", headless);
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("plomet: x: \"1,5\" is not a number"), std::string::npos) << o.err;
  EXPECT_EQ(o.out.find("Ytochn"), std::string::npos);
}

TEST(Plomet, HelpSaysWhatTheOutputAndTheKeysMean) {
  auto help = run(PLOMET, "", {}, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(run(PLOMET, "", {}, {"-h"}).out, help.out);
  for (const char* told : {"Usage: plomet", "Ytochn=", "kol_razb=", "y~", "p=", "[0, 4.5]^2",
                           "extrapolated", "seventh key", "SDL_VIDEODRIVER=dummy"})
    EXPECT_NE(help.out.find(told), std::string::npos) << told;
}

// The finished scene for a point, drawn here without the scene's code: from the projection
// and the layers that graph.h describes, with the reference rasteriser. The coordinates are
// worked out in double, which holds them exactly (products of a float and a small integer,
// sums of a few of those), and are then truncated toward zero; in the point's marks each is
// first rounded to a float, as the scene stores them.
int truncated(double v) { return static_cast<int>(std::trunc(v)); }
int stored(double v) { return truncated(static_cast<float>(v)); }

// The projection of (x, y) at the value v.
int column(double x, double y) { return truncated(160 + 60 * x - 24 * y); }
int row(double y, double v) { return truncated(320 + 30 * y - 15 * v); }

std::unique_ptr<graphics::surface> expected_scene(float px, float py) {
  // The grid: x^1.75 + y^1.75 at the nodes (0.5 i, 0.5 j), each power by the C library's pow,
  // the sum in extended precision and rounded once; the point interpolated on it by the
  // formula written out term by term.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      z[i][j] = static_cast<float>(static_cast<long double>(std::pow(0.5 * i, 1.75)) +
                                   static_cast<long double>(std::pow(0.5 * j, 1.75)));
  const float value = core::term_by_term(px, py, 0, 0, 0.5f, 0.5f, 10, 10);
  auto node_column = [](int i, int j) { return column(0.5 * i, 0.5 * j); };
  auto node_row = [](int i, int j) { return row(0.5 * j, z[i][j]); };

  auto picture = std::make_unique<graphics::surface>();
  graphics::fill(*picture, 0);
  std::uint8_t colour = 0;
  auto put = [&](long long x, long long y) { graphics::plot(*picture, x, y, colour); };
  auto line = [&](int x1, int y1, int x2, int y2) { harness::reference_line(x1, y1, x2, y2, put); };

  colour = 15;  // the axes and their arrowheads
  line(160, 0, 160, 320), line(160, 320, 640, 320), line(160, 320, 32, 480);
  line(160, 0, 158, 10), line(160, 0, 162, 10);
  line(640, 320, 630, 322), line(640, 320, 630, 318);
  line(33, 480, 35, 472), line(33, 480, 38, 475);
  colour = 2;  // the domain: y = 0.5 n and x = 0.5 n from 0 to 4.5, in the base plane
  for (int n = 1; n <= 9; ++n) {
    line(column(0, 0.5 * n), row(0.5 * n, 0), column(4.5, 0.5 * n), row(0.5 * n, 0));
    line(column(0.5 * n, 0), row(0, 0), column(0.5 * n, 4.5), row(4.5, 0));
  }
  colour = 5;  // a stalk from the base plane up to the value, at the nodes on the axes
  for (int i = 0; i <= 9; ++i)
    for (int j = 0; j <= 9; ++j)
      if (i == 0 || j == 0) line(node_column(i, j), row(0.5 * j, 0), node_column(i, j), node_row(i, j));
  colour = 1;  // the wireframe: each node to its neighbours along x and along y
  for (int i = 0; i <= 9; ++i)
    for (int j = 0; j <= 9; ++j) {
      if (i < 9) line(node_column(i, j), node_row(i, j), node_column(i + 1, j), node_row(i + 1, j));
      if (j < 9) line(node_column(i, j), node_row(i, j), node_column(i, j + 1), node_row(i, j + 1));
    }
  // The point: from its projections on the two axes to its foot, up from there to the value,
  // and a circle of radius 2 at its top.
  const double x = px, y_ = py;
  const float U = static_cast<float>(60 * x + 160 - 24 * y_), V = static_cast<float>(30 * y_ + 320);
  const int u = stored(U), v = stored(V), top = stored(V - 15.0 * value);
  colour = 4;
  line(stored(60 * x + 160), 320, u, v);
  line(stored(160 - 24 * y_), v, stored((160 - 24 * y_) + 60 * x), v);
  line(u, v, u, top);
  colour = 14;
  harness::midpoint_circle(u, top, 2, put);
  return picture;
}

std::string scratch(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)).string();
}

TEST(PlometPicture, IsTheFinishedSurfaceAndTheRunIsOtherwiseTheSame) {
  const struct {
    const char* input;
    float x, y;
  } cases[] = {
      {"1.3 2.7\n1234567", 1.3f, 2.7f},  // the README's point
      {"6\n0.25\n1234567", 6.0f, 0.25f},  // outside the square: lines beyond the grid
  };
  for (const auto& c : cases) {
    const std::string path = scratch("scene.png");
    auto with = run(PLOMET, c.input, headless, {"--png", path});
    auto without = run(PLOMET, c.input, headless);
    EXPECT_EQ(with.status, 0) << c.input;
    EXPECT_EQ(with.err, "");
    EXPECT_EQ(with.out, without.out);
    harness::png_file file = harness::read_png(path);
    std::remove(path.c_str());
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.width, graphics::width);
    ASSERT_EQ(file.height, graphics::height);
    ASSERT_EQ(file.bit_depth, 8);
    ASSERT_EQ(file.palette.size(), 16u);
    const auto expected = expected_scene(c.x, c.y);
    int differ = 0;
    std::string first;
    for (int py = 0; py < graphics::height; ++py)
      for (int px = 0; px < graphics::width; ++px) {
        const int got = file.pixels[static_cast<std::size_t>(py * graphics::width + px)];
        const int want = expected->pixels[py][px];
        if (got != want && differ++ < 5)
          first += " (" + std::to_string(px) + ", " + std::to_string(py) + "): " + std::to_string(got) +
                   " for " + std::to_string(want);
      }
    EXPECT_EQ(differ, 0) << c.input << first;
  }
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PlometPicture, WhereNoDisplayIsSetARunThatKeepsItsPictureDrawsInMemory) {
  // The same dialogue and the same files as on SDL's dummy driver, each picture option alone
  // and both.
  const std::string input = "1.3 2.7\n1234567";
  const std::string png = scratch("memory.png"), svg = scratch("memory.svg");
  const std::string dummy_png = scratch("dummy.png"), dummy_svg = scratch("dummy.svg");
  const auto dummy = run(PLOMET, input, headless, {"--png", dummy_png, "--svg", dummy_svg});
  ASSERT_EQ(dummy.status, 0);
  const std::vector<std::vector<std::string>> asked = {
      {"--png", png}, {"--svg", svg}, {"--png", png, "--svg", svg}};
  for (const auto& args : asked) {
    const auto o = run(PLOMET, input, no_display, args);
    EXPECT_EQ(o.status, 0) << args[0];
    EXPECT_EQ(o.out, dummy.out);
    EXPECT_EQ(o.err, "");
    if (args[0] == "--png" || args.size() > 2) {
      EXPECT_EQ(contents(png), contents(dummy_png)) << args[0];
    }
    if (args[0] == "--svg" || args.size() > 2) {
      EXPECT_EQ(contents(svg), contents(dummy_svg)) << args[0];
    }
    std::remove(png.c_str());
    std::remove(svg.c_str());
  }
  std::remove(dummy_png.c_str());
  std::remove(dummy_svg.c_str());
}

TEST(PlometVectorPicture, CoversThePixelsOfThePictureOfTheSameRunWithOneElementPerOperation) {
  // The elements the scene's operations give, layer by layer, in the palette's colours.
  auto elements = [](bool circle_on_the_surface) {
    std::vector<std::string> e = {"rect #000000", "g none"};
    e.insert(e.end(), 9, "line #FFFFFF");    // the axes and their arrowheads
    e.insert(e.end(), 18, "line #00AA00");   // the grid of the domain
    e.push_back("rect #AA00AA");             // the stalk at the origin, where the value is 0: a point
    e.insert(e.end(), 18, "line #AA00AA");   // the other stalks
    e.insert(e.end(), 180, "line #0000AA");  // the surface
    e.insert(e.end(), 3, "line #AA0000");    // the point's construction lines and its height
    if (circle_on_the_surface) e.push_back("circle #FFFF55");
    return e;
  };
  const struct {
    const char* input;
    bool circle_on_the_surface;
  } cases[] = {
      {"1.3 2.7\n1234567", true},  // the README's point
      {"6\n0.25\n1234567", false},  // a height of 22.3: its line runs off the top, its circle is above it
  };
  for (const auto& c : cases) {
    const std::string png = scratch("scene.png"), svg = scratch("scene.svg");
    auto o = run(PLOMET, c.input, headless, {"--png", png, "--svg", svg});
    EXPECT_EQ(o.status, 0) << c.input;
    EXPECT_EQ(o.err, "");
    const harness::svg_outline outline = harness::parse_svg(svg);
    const harness::rgb_picture raster = harness::read_png_picture(png);
    const harness::rgb_picture rendering = harness::render_svg(svg, graphics::width, graphics::height);
    std::remove(png.c_str());
    std::remove(svg.c_str());
    ASSERT_EQ(outline.error, "") << c.input;
    EXPECT_EQ(outline.root, "svg 1.1 640 480 0 0 640 480");
    EXPECT_EQ(outline.elements, elements(c.circle_on_the_surface)) << c.input;
    ASSERT_EQ(raster.error, "");
    ASSERT_EQ(rendering.error, "");
    const harness::coverage cover = harness::compare_within_a_pixel(raster, rendering);
    EXPECT_EQ(cover.missing, 0) << c.input << cover.first;
    EXPECT_EQ(cover.added, 0) << c.input << cover.first;
  }
}

TEST(PlometPicture, ThatCannotBeCreatedIsReportedBeforeAnythingIsAskedWithStatusThree) {
  const std::string file = scratch("not-a-folder");
  std::fclose(std::fopen(file.c_str(), "wb"));
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"/nonexistent-directory/scene", "No such file or directory"},
      {std::filesystem::temp_directory_path().string(), "Is a directory"},
      {file + "/scene", "Not a directory"},
      // A name is shown whole, however long, its controls escaped.
      {"/nonexistent-directory/a-name-of-more-than-forty-bytes-\t-and-a-tab/scene.png", "No such file or directory"},
  };
  for (const auto& c : cases)
    for (const char* option : {"--png", "--svg"}) {
      auto o = run(PLOMET, "1.3 2.7\n1234567", headless, {option, c.path});
      EXPECT_EQ(o.status, 3) << option << " " << c.path;
      std::string shown = c.path;
      if (const std::size_t tab = shown.find('\t'); tab != std::string::npos) shown.replace(tab, 1, "\\x09");
      EXPECT_EQ(o.err, "plomet: cannot write the picture to " + shown + ": " + c.reason + "\n");
      EXPECT_EQ(o.out, "") << "nothing asked";
    }
  std::remove(file.c_str());
}

TEST(PlometPicture, ThatCannotBeWrittenIsReportedAfterTheSceneWithStatusThree) {
  // /dev/full opens, and fails only when written; each file is tried and reported.
  const std::string png = scratch("scene.png");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--png", "/dev/full"}, "plomet: cannot write the picture to /dev/full: No space left on device\n"},
      {{"--svg", "/dev/full"}, "plomet: cannot write the picture to /dev/full: No space left on device\n"},
      {{"--svg", "/dev/full", "--png", png}, "plomet: cannot write the picture to /dev/full: No space left on device\n"},
  };
  for (const auto& c : cases) {
    auto o = run(PLOMET, "1.3 2.7\nabcdefg", headless, c.args);
    EXPECT_EQ(o.status, 3) << c.args[0];
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, prompt_cp866 + points[0].report) << "the whole run first";
  }
  EXPECT_EQ(harness::read_png(png).error, "") << "the other file is written";
  std::remove(png.c_str());
}

TEST(PlometPicture, ThatCannotBeWrittenLeavesTheTerminalAsItWas) {
  harness::pty_session s(PLOMET, {"--png=/dev/full"}, headless);
  ASSERT_TRUE(s.wait_for("x=")) << s.output();
  s.type("1.3\r2.7\r");
  for (int k = 0; k < 7; ++k) {
    ASSERT_TRUE(s.wait_key_mode()) << s.output();
    EXPECT_EQ(s.output().find("cannot write"), std::string::npos) << "not before the scene ends";
    s.type("q");
    s.still_running_after(30);
  }
  EXPECT_EQ(s.wait_end(), 3);
  EXPECT_TRUE(s.wait_for("plomet: cannot write the picture to /dev/full: No space left on device", 500))
      << s.output();
  EXPECT_TRUE(harness::same_mode(s.mode(), s.initial_mode()));
}

TEST(PlometPicture, OnAFullDiskKeepsTheOldFilesAndLeavesNothingBeside) {
  // A tmpfs of 256 KiB, mounted in a mount namespace of its own, so that nobody else sees it
  // and it goes with the shell; filled before plomet runs.
  auto can = run("/usr/bin/unshare", "", {}, harness::in_mount_namespace({"/bin/true"}));
  if (can.status != 0) GTEST_SKIP() << "no mount namespace here: " << can.err;
  std::string folder = scratch("full-XXXXXX");
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const char* script =
      "mount -t tmpfs -o size=256k tmpfs \"$0\" || { echo cannot mount; exit 0; }\n"
      "printf 'old png' > \"$0/scene.png\"; printf 'old svg' > \"$0/scene.svg\"\n"
      "cat /dev/zero > \"$0/fill\" 2> /dev/null\n"
      "\"$1\" --png \"$0/scene.png\" --svg \"$0/scene.svg\" > /dev/null\n"
      "echo status $?; ls -A \"$0\"; cat \"$0/scene.png\" \"$0/scene.svg\" | head -c 64\n";
  auto o = run("/usr/bin/unshare", "1.3 2.7\n1234567", headless,
               harness::in_mount_namespace({"/bin/sh", "-c", script, folder, PLOMET}));
  std::filesystem::remove(folder);
  if (o.out == "cannot mount\n") GTEST_SKIP() << o.err;
  EXPECT_EQ(o.out, "status 3\nfill\nscene.png\nscene.svg\nold pngold svg");
  EXPECT_EQ(o.err, "plomet: cannot write the picture to " + folder + "/scene.png: No space left on device\n"
                   "plomet: cannot write the picture to " + folder + "/scene.svg: No space left on device\n");
}

TEST(Plomet, TakesPictureFilesAndNoOtherArgument) {
  auto help = run(PLOMET, "", headless, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* told : {"--png FILE", "--svg FILE", "PNG", "SVG"})
    EXPECT_NE(help.out.find(told), std::string::npos) << told;
  for (const char* option : {"--png", "--svg"})
    for (const auto& args : {std::vector<std::string>{option}, {option + std::string("=")}}) {
      auto o = run(PLOMET, "1 1\n", headless, args);
      EXPECT_EQ(o.status, 2) << args[0];
      EXPECT_EQ(o.err, "plomet: option '" + std::string(option) + "' needs a FILE\nTry 'plomet --help' for more information.\n");
      EXPECT_EQ(o.out, "");
    }
  auto other = run(PLOMET, "1 1\n", headless, {"--png", "x.png", "--pngs"});
  EXPECT_EQ(other.status, 2);
  EXPECT_EQ(other.err, "plomet: unexpected argument '--pngs'\nTry 'plomet --help' for more information.\n");
}

TEST(PlometFunction, IsTheSumOfTheTwoPowers) {
  EXPECT_EQ(f_(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(f_(1.0f, 16.0f), 1.0f + 128.0f);  // 16^1.75 = 2^7
  EXPECT_TRUE(std::isnan(f_(-1.0f, 1.0f)));
}

}  // namespace
