// The reader on bytes through a pipe: the coordinates it reads, and what it shows of them in
// the transcript, as a terminal shows the lines typed.
#include "reader.h"

#include <ostream>
#include <string>

#include <locale.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "transcript.h"

namespace console {
namespace {

struct read_point {
  coordinate x, y;
  std::string shown;
};

read_point read_from(const std::string& bytes) {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  EXPECT_EQ(write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(p[1]);
  read_point r;
  transcript::subscribe([&r](std::string_view text) { r.shown += text; });
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  {
    byte_source in(p[0]);
    word_reader reader(in, utf8);
    r.x = reader.read_coordinate();
    r.y = reader.read_coordinate();
    reader.finish_line();
  }
  freelocale(utf8);
  transcript::subscribe({});
  close(p[0]);
  return r;
}

// A point in the bytes of the input, and what the transcript shows of them: the lines the
// point was read from, as a terminal shows them when they are typed, and nothing after them.
struct point_case {
  const char* name;
  std::string bytes;
  float x, y;
  std::string shown;
};

void PrintTo(const point_case& c, std::ostream* os) { *os << c.name; }

class Reader : public testing::TestWithParam<point_case> {};

TEST_P(Reader, ReadsThePointAndShowsItsLinesAndNoMore) {
  const point_case& c = GetParam();
  const read_point r = read_from(c.bytes);
  ASSERT_TRUE(r.x.ok) << r.x.problem;
  ASSERT_TRUE(r.y.ok) << r.y.problem;
  EXPECT_EQ(r.x.value, c.x);
  EXPECT_EQ(r.y.value, c.y);
  EXPECT_EQ(r.shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Reader,
    testing::Values(
        // Both coordinates on one line: its rest is shown with x, and nothing of the next
        // line with y.
        point_case{"OneLineWithJunk", "1.3 2.7 junk\n\nlater\n", 1.3f, 2.7f, "1.3 2.7 junk\n"},
        point_case{"WhiteSpaceBeforeTheWords", "\n  \t1.5\n\n 2\n3\n", 1.5f, 2.0f, "\n  \t1.5\n\n 2\n"},
        // y on a line of its own, the rest of which is shown with it.
        point_case{"YOnALaterLineWithJunk", "1.3\n2.7 junk\nlater\n", 1.3f, 2.7f, "1.3\n2.7 junk\n"},
        point_case{"NoFinalLineFeed", "1.3 2.7", 1.3f, 2.7f, "1.3 2.7"},
        point_case{"NoFinalLineFeedAfterY", "1.3\n\t2.7", 1.3f, 2.7f, "1.3\n\t2.7"},
        point_case{"JunkWithoutAFinalLineFeed", "1.3\n2.7 junk", 1.3f, 2.7f, "1.3\n2.7 junk"}),
    [](const auto& c) { return std::string(c.param.name); });

// No number needs more than 4096 bytes: a word of that length is read and parsed, one byte
// more and it is refused.
TEST(ReaderWord, Of4096BytesIsTakenAndOneByteMoreIsRefused) {
  const std::string taken = std::string(4095, '0') + "7";
  read_point r = read_from(taken + " 2\n");
  ASSERT_TRUE(r.x.ok) << r.x.problem;
  EXPECT_EQ(r.x.value, 7.0f);
  EXPECT_EQ(r.y.value, 2.0f);
  EXPECT_EQ(r.shown, taken + " 2\n");

  r = read_from("0" + taken + " 2\n");
  EXPECT_FALSE(r.x.ok);
  EXPECT_EQ(r.x.problem,
            "\"" + std::string(40, '0') + "...\" is not a number (it is longer than 4096 bytes)");
}

}  // namespace
}  // namespace console
