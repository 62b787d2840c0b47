// The graphics operations' own texts, and the start-up that refuses a driver it does not have.
#include "graphics.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace {

// Before any initgraph: the text of each code, one line that says what went wrong.
TEST(GraphErrorMessage, HasATextForEveryCode) {
  const struct {
    int code;
    const char* text;
  } texts[] = {
      {grOk, "no error"},
      {grNoInitGraph, "graphics not initialised (initgraph was not called)"},
      {grNotDetected, "no graphics display detected"},
      {grDisplayError, "cannot open the display"},
      {grWindowError, "cannot create the window"},
      {-5, "unknown graphics error -5"},
      {-100, "unknown graphics error -100"},
      {1, "unknown graphics error 1"},
      {INT_MIN, "unknown graphics error -2147483648"},
      {INT_MAX, "unknown graphics error 2147483647"},
  };
  for (const auto& t : texts) EXPECT_STREQ(grapherrormsg(t.code), t.text) << t.code;
  EXPECT_EQ(graphresult(), grNoInitGraph);
}

TEST(InitGraph, RefusesADriverOtherThanDetectionOrTheOneMode) {
  // 1 asks for another adapter's driver, as the classic libraries number them. No display is
  // looked for: the reason is the driver, whatever the environment offers.
  int gdriver = 1, gmode = 0;
  initgraph(&gdriver, &gmode, "");
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_STREQ(grapherrormsg(graphresult()), "only the detected 640x480 16-colour mode is available");
  // Another code keeps its own text.
  EXPECT_STREQ(grapherrormsg(grDisplayError), "cannot open the display");
}

}  // namespace
