// The answers to the terminal's queries read out of what comes back, split into reads at every
// point: what terminals answer, and keys typed before, between and after the answers.
#include "abilities.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace graphics::terminal {
namespace {

struct answer_case {
  const char* name;
  std::string back;  // what came back from the terminal
  abilities said;
  bool complete;
  std::string typed;  // what stays input
};

void PrintTo(const answer_case& c, std::ostream* os) { *os << c.name; }

class Answers : public testing::TestWithParam<answer_case> {};

TEST_P(Answers, AreTakenOutOfWhatComesBackWhereverTheReadsSplitIt) {
  const answer_case& c = GetParam();
  // Every split into two reads, and one byte a read.
  for (std::size_t split = 0; split <= c.back.size() + 1; ++split) {
    answers a;
    std::string typed;
    bool complete = false;
    if (split <= c.back.size()) {
      a.take(c.back.substr(0, split), typed);
      complete = a.take(c.back.substr(split), typed);
    } else {
      for (char byte : c.back) complete = a.take(std::string(1, byte), typed);
    }
    a.finish(typed);
    EXPECT_EQ(complete, c.complete) << split;
    EXPECT_EQ(typed, c.typed) << split;
    EXPECT_EQ(a.said().sixel, c.said.sixel) << split;
    EXPECT_EQ(a.said().kitty, c.said.kitty) << split;
    EXPECT_EQ(a.said().width, c.said.width) << split;
    EXPECT_EQ(a.said().height, c.said.height) << split;
  }
}

const std::string kitty_ok = "\x1b_Gi=31;OK\x1b\\";

INSTANTIATE_TEST_SUITE_P(
    Terminals, Answers,
    testing::Values(
        answer_case{"Nothing", "", {}, false, ""},
        answer_case{"AttributesOnly", "\x1b[?1;2c", {}, true, ""},
        answer_case{"Sixel", "\x1b[?62;4;6;22c", {true, false, 0, 0}, true, ""},
        answer_case{"AttributeFourtyIsNotFour", "\x1b[?62;40;44c", {}, true, ""},
        answer_case{"Kitty", kitty_ok + "\x1b[?62;22c", {false, true, 0, 0}, true, ""},
        answer_case{"KittyRefusing", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", {}, true, ""},
        answer_case{"TextArea", "\x1b[4;800;1000t\x1b[?63;4c", {true, false, 1000, 800}, true, ""},
        answer_case{"AllThree", kitty_ok + "\x1b[4;480;640t\x1b[?62;4c", {true, true, 640, 480}, true, ""},
        answer_case{"TypedBefore", "1.3\n" + kitty_ok + "\x1b[?62c", {false, true, 0, 0}, true, "1.3\n"},
        answer_case{"TypedBetween", kitty_ok + "2.7" + "\x1b[?62c" + "\n", {false, true, 0, 0}, true, "2.7\n"},
        answer_case{"KeysOfEscapeSequences", "\x1b[A\x1bOP\x1b" "a\x1b[1;5C\x1b[?62c", {}, true,
                    "\x1b[A\x1bOP\x1b" "a\x1b[1;5C"},
        answer_case{"EscapeAlone", "\x1b\x1b[?62c", {}, true, "\x1b"},
        answer_case{"EscapeAtTheEnd", "x\x1b", {}, false, "x\x1b"},
        answer_case{"AnotherTerminalsReport", "\x1b[?1;0c", {}, true, ""},
        answer_case{"AnotherCommand", "\x1b_Gi=7;OK\x1b\\\x1b[?62c", {}, true, "\x1b_Gi=7;OK\x1b\\"},
        answer_case{"ControlInsideASequence", "\x1b[1\n\x1b[?62c", {}, true, "\x1b[1\n"},
        answer_case{"EscapeInsideACommand", "\x1b_Gx\x1b[?62c", {}, true, "\x1b_Gx"},
        answer_case{"TooLongForAnAnswer", "\x1b[" + std::string(200, '1') + "c", {}, false,
                    "\x1b[" + std::string(200, '1') + "c"},
        answer_case{"AfterTheLastAnswer", "\x1b[?62c\x1b[4;1;1t", {}, true, "\x1b[4;1;1t"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(Queries, EndWithTheDeviceAttributesAndAskForPixelsOnlyWhenTold) {
  for (const bool pixels : {false, true}) {
    const std::string q = queries(pixels);
    const std::size_t kitty = q.find("\x1b_G"), size = q.find("\x1b[14t"), attributes = q.find("\x1b[c");
    EXPECT_NE(kitty, std::string::npos);
    EXPECT_EQ(size != std::string::npos, pixels);
    EXPECT_LT(kitty, attributes);
    if (pixels) {
      EXPECT_LT(size, attributes);
    }
    // Nothing after the attributes but putting the cursor back where it was (ESC 8) and
    // erasing from there (CSI J): no other request.
    EXPECT_EQ(q.substr(attributes + 3), "\x1b" "8\x1b[J");
    EXPECT_TRUE(q.starts_with("\x1b" "7"));
  }
}

}  // namespace
}  // namespace graphics::terminal
