// plomet as a user runs it, without a window: SDL's dummy driver, keys from standard input.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "plomet/function.h"
#include "testing/process.h"
#include "testing/texts.h"

namespace {

using harness::run;

using harness::prompt_cp866;

const std::vector<std::string> headless = {"LC_ALL=C", "SDL_VIDEODRIVER=dummy"};
const std::vector<std::string> no_display = {"LC_ALL=C", "SDL_VIDEODRIVER=", "DISPLAY=",
                                             "WAYLAND_DISPLAY="};

// Reports worked out with the independent exact model (testing/model.py): inside the grid,
// outside it (extrapolated), and at a negative coordinate, where the exact value is not a
// number but the point is still interpolated.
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
            "Graphics error: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set\n"
            "Press any key to halt:");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "");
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

TEST(PlometFunction, IsTheSumOfTheTwoPowers) {
  EXPECT_EQ(f_(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(f_(1.0f, 16.0f), 1.0f + 128.0f);  // 16^1.75 = 2^7
  EXPECT_TRUE(std::isnan(f_(-1.0f, 1.0f)));
}

}  // namespace
