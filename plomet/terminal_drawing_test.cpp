// plomet --terminal in a pseudo-terminal that answers its queries as kinds of real terminal
// do: one that shows sixel graphics, one of the kitty graphics protocol, one that knows
// neither and answers only the device attributes, and one that answers nothing at all. What
// the program wrote is decoded by other programs (sixel2png, base64 and libpng) and compared
// with the PNG the same run wrote; character cells are laid out and held against it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/harness/png_file.h"
#include "testing/harness/process.h"
#include "testing/harness/pty_session.h"
#include "testing/harness/scene_probes.h"
#include "testing/harness/scratch_folder.h"
#include "testing/harness/terminal_output.h"

namespace {

using harness::pty_session;
using harness::pty_size;

// The queries end with the request for the device attributes, CSI c.
const std::string attributes_query = "\x1b[c";

enum class shown { sixel, kitty, cells };

struct terminal_kind {
  const char* name;
  pty_size size;
  std::string kitty;       // the answer to the kitty query, "" for none
  std::string pixels;      // the answer to CSI 14 t, "" for none
  std::string attributes;  // the answer to CSI c, "" for none
  shown shows;
  std::string term = "xterm-256color";
};

void PrintTo(const terminal_kind& k, std::ostream* os) { *os << k.name; }

// 100 x 40 cells of 10 x 20 pixels: room for the picture at 1:1 above the last row.
const terminal_kind kinds[] = {
    {"Sixel", {100, 40, 1000, 800}, "", "", "\x1b[?62;4;6;22c", shown::sixel},
    {"SixelThatGivesItsPixelsWhenAsked", {100, 40}, "", "\x1b[4;800;1000t", "\x1b[?63;1;4c", shown::sixel},
    {"Kitty", {100, 40, 1000, 800}, "\x1b_Gi=31;OK\x1b\\", "", "\x1b[?62;22c", shown::kitty},
    {"KittyRefusingTheQuery", {100, 40, 1000, 800}, "\x1b_Gi=31;EINVAL:bad format\x1b\\", "", "\x1b[?62;22c",
     shown::cells},
    {"SixelWithoutPixels", {100, 40}, "", "", "\x1b[?62;4c", shown::cells},
    {"AttributesOnly", {80, 24}, "", "", "\x1b[?1;2c", shown::cells},
    {"AnsweringNothing", {80, 24}, "", "", "", shown::cells},
    {"LinuxConsole", {80, 25}, "", "", "\x1b[?6c", shown::cells, "linux"},
};

class PlometInTerminal : public testing::TestWithParam<terminal_kind> {
 protected:
  void SetUp() override { ASSERT_NE(scratch.path(), ""); }

  // Starts plomet --terminal in a terminal of this kind, which answers the queries.
  void start(const terminal_kind& k) {
    session = std::make_unique<pty_session>(
        PLOMET, std::vector<std::string>{"--terminal", "--png", picture},
        std::vector<std::string>{"LC_ALL=C.UTF-8", "TERM=" + k.term, "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
        k.size);
    ASSERT_TRUE(session->wait_for(attributes_query)) << "the queries end with the device attributes";
    session->type(k.kitty + k.pixels + k.attributes);
  }

  // Types the point and the seven keys, and waits for the end.
  void run_scene() {
    ASSERT_TRUE(session->wait_for("x=")) << session->output();
    session->type("1.3\r2.7\r");
    ASSERT_TRUE(session->wait_for("p=0.000203%"));
    session->type("abcdefg");
    EXPECT_EQ(session->wait_end(), 0);
    EXPECT_TRUE(harness::same_mode(session->mode(), session->initial_mode()));
  }

  // The picture the run writes, and the decoders' files beside it.
  const harness::scratch_folder scratch{"plomet-in-terminal"};
  const std::string picture = scratch / "terminal.png";
  const std::string work = scratch.path();
  std::unique_ptr<pty_session> session;
};

// The decoded picture has the PNG's pixels: sixel gives each channel in whole percent, so each
// comes back within 2 of the palette's, and nearest to its own colour.
void expect_same_pixels(const harness::rgb_picture& shown, const harness::png_file& file) {
  ASSERT_EQ(shown.error, "");
  ASSERT_EQ(shown.width, file.width);
  ASSERT_EQ(shown.height, file.height);
  int differ = 0;
  std::string first;
  for (std::size_t i = 0; i < file.pixels.size(); ++i) {
    const auto& want = file.palette.at(file.pixels[i]);
    const auto& got = shown.pixels[i];
    bool same = true;
    for (std::size_t k = 0; k < 3; ++k) same &= std::abs(got[k] - want[k]) <= 2;
    if (!same && differ++ < 3)
      first += " (" + std::to_string(i % 640) + ", " + std::to_string(i / 640) + ") " + std::to_string(got[0]) + "," +
               std::to_string(got[1]) + "," + std::to_string(got[2]);
  }
  EXPECT_EQ(differ, 0) << first;
}

TEST_P(PlometInTerminal, ShowsThePictureOfTheRunLayerByLayerAndLeavesItAboveThePrompt) {
  const terminal_kind& k = GetParam();
  start(k);
  run_scene();
  const std::string& out = session->output();
  for (const std::string& answer : {k.kitty, k.pixels, k.attributes})
    if (!answer.empty()) {
      EXPECT_EQ(out.find(answer.substr(1)), std::string::npos) << "an answer shown";
    }
  const harness::png_file file = harness::read_png(picture);
  ASSERT_EQ(file.error, "");
  // A picture at each key wait but the first: the report stays on the screen until the first
  // key, as text. The cursor waits below the picture, where the shell's prompt comes: on the
  // row after the 24 rows of 20 pixels that the picture takes, or after the cells.
  int prompt_row = 480 / 20 + 1;
  switch (k.shows) {
    case shown::sixel:
      EXPECT_EQ(harness::sixel_count(out), 6);
      expect_same_pixels(harness::last_sixel(out, work), file);
      break;
    case shown::kitty:
      EXPECT_EQ(harness::kitty_count(out), 6);
      expect_same_pixels(harness::last_kitty(out, work), file);
      break;
    case shown::cells: {
      EXPECT_EQ(harness::sixel_count(out) + harness::kitty_count(out), 0);
      const auto cells = harness::cells_of(out, k.size.columns, k.size.rows);
      // The picture's columns and rows: as far as the screen's last drawn cell.
      int columns = 0, rows = 0;
      for (int r = 0; r < k.size.rows; ++r)
        for (int c = 0; c < k.size.columns; ++c)
          if (cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].bg >= 0)
            columns = std::max(columns, c + 1), rows = std::max(rows, r + 1);
      EXPECT_TRUE(rows == k.size.rows - 1 || columns == k.size.columns)
          << columns << " x " << rows << ": as large as the terminal, but for the prompt's row";
      prompt_row = rows + 1;
      EXPECT_EQ(harness::cells_misshow(cells, file.pixels, columns, rows), "");
      if (k.term == "linux") {  // the Linux console's fonts have the half blocks, not the quadrants
        const std::set<std::string> halves = {" ", "\u2580", "\u2584", "\u2588"};
        for (const auto& row : cells)
          for (const auto& cell : row) EXPECT_TRUE(halves.count(cell.glyph)) << cell.glyph;
      }
      break;
    }
  }
  EXPECT_TRUE(out.ends_with("\x1b[" + std::to_string(prompt_row) + ";1H")) << out.substr(out.size() - std::min<std::size_t>(out.size(), 20));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlometInTerminal, testing::ValuesIn(kinds),
                         [](const auto& k) { return std::string(k.param.name); });

}  // namespace

namespace {

const std::vector<std::string> terminal_env = {"LC_ALL=C.UTF-8", "TERM=xterm-256color", "DISPLAY=", "WAYLAND_DISPLAY=",
                                               "SDL_VIDEODRIVER="};

TEST(PlometInTerminalTypedAhead, WhatIsTypedBeforeAndBetweenTheAnswersStaysInput) {
  // A terminal of the kitty protocol that takes its time: the user types the point meanwhile.
  pty_session session(PLOMET, {"--terminal"}, terminal_env, {100, 40, 1000, 800});
  ASSERT_TRUE(session.wait_for(attributes_query));
  session.type("1.3\r");
  session.type("\x1b_Gi=31;OK\x1b\\");
  session.type("2.");
  session.type("\x1b[?62;22c");
  session.type("7\r");
  ASSERT_TRUE(session.wait_for("p=0.000203%")) << "the point read is (1.3, 2.7)";
  EXPECT_NE(session.output().find("1.3\r\n2."), std::string::npos) << "what was typed meanwhile is shown";
  EXPECT_EQ(session.output().find("Gi=31;OK"), std::string::npos) << "an answer is not";
  session.type("abcdefg");
  EXPECT_EQ(session.wait_end(), 0);
  EXPECT_EQ(harness::kitty_count(session.output()), 6);
}

TEST(PlometInTerminalRefused, WhereThereIsNoTerminalThatPlacesTheCursorSaysSoAsOnAnyGraphicsError) {
  // Standard output a pipe.
  const harness::outcome piped = harness::run(PLOMET, "1 1\n", terminal_env, {"--terminal"});
  EXPECT_EQ(piped.out,
            "Graphics error: cannot draw in the terminal: standard output is not a terminal\nPress any key to halt:");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, "");
  // A terminal that cannot place the cursor, or none named: nothing is asked of it.
  const struct {
    const char* term;
    const char* reason;
  } cases[] = {{"TERM=dumb", "TERM=dumb, a terminal that cannot place the cursor"}, {"TERM=", "TERM is not set"}};
  for (const auto& c : cases) {
    pty_session session(PLOMET, {"-t"}, {"LC_ALL=C.UTF-8", c.term, "DISPLAY="}, {80, 24});
    EXPECT_TRUE(session.wait_for(std::string("Graphics error: cannot draw in the terminal: ") + c.reason +
                                 "\r\nPress any key to halt:"))
        << c.term;
    session.type("k");
    EXPECT_EQ(session.wait_end(), 1) << c.term;
    EXPECT_EQ(session.output().find("\x1b["), std::string::npos) << c.term;
  }
}

TEST(PlometInTerminalResized, DrawsThePictureAgainAtTheNewSizeScaledDownWholeWhereItDoesNotFit) {
  struct kind {
    const char* name;
    std::string kitty, attributes;
    int (*count)(const std::string&);
    harness::rgb_picture (*last)(const std::string&, const std::string&);
  };
  const kind pixel_kinds[] = {{"sixel", "", "\x1b[?62;4c", harness::sixel_count, harness::last_sixel},
                              {"kitty", "\x1b_Gi=31;OK\x1b\\", "\x1b[?62c", harness::kitty_count, harness::last_kitty}};
  const harness::scratch_folder work("plomet-resized");
  ASSERT_NE(work.path(), "");
  for (const kind& k : pixel_kinds) {
    pty_session session(PLOMET, {"--terminal"}, terminal_env, {100, 40, 1000, 800});
    ASSERT_TRUE(session.wait_for(attributes_query));
    session.type(k.kitty + k.attributes);
    ASSERT_TRUE(session.wait_for("x="));
    session.type("1.3\r2.7\r");
    ASSERT_TRUE(session.wait_for("p=0.000203%"));
    session.type("ab");  // the axes, then the grid
    ASSERT_TRUE(session.eventually([&] { return k.count(session.output()) == 2; })) << k.name;
    // 50 x 20 cells of 10 x 20 pixels: 500 x 380 above the last row, where the picture is
    // 500 x 375.
    session.resize({50, 20, 500, 400});
    ASSERT_TRUE(session.eventually([&] { return k.count(session.output()) == 3; })) << k.name;
    const harness::rgb_picture shown = k.last(session.output(), work.path());
    ASSERT_EQ(shown.error, "") << k.name;
    EXPECT_EQ(shown.width, 500) << k.name;
    EXPECT_EQ(shown.height, 375) << k.name;
    EXPECT_EQ(harness::whole_picture_shows(shown.packed(), shown.width, shown.height), "") << k.name;
    EXPECT_NE(session.output().rfind("\x1b[2J"), std::string::npos);
    session.type("cdefg");
    EXPECT_EQ(session.wait_end(), 0) << k.name;
    EXPECT_TRUE(session.output().ends_with("\x1b[20;1H")) << "the picture takes 19 rows of 20 pixels";
  }
}

}  // namespace
