// The graphics operations' own texts.
#include "graphics.h"

#include <climits>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(GraphErrorMessage, HasATextForEveryCode) {
  for (int code : {INT_MIN, -100, -5, -4, -3, -2, -1, 0, 1, 7, INT_MAX}) {
    const char* text = grapherrormsg(code);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::string(text).size(), 5u) << code;
    EXPECT_EQ(std::string(text).find('\n'), std::string::npos);
  }
  EXPECT_NE(std::string(grapherrormsg(-100)).find("-100"), std::string::npos);
}

}  // namespace
