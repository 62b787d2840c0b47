// The reader on bytes through a pipe: the coordinates it reads, and what it shows of them in
// the transcript, as a terminal shows the lines typed.
#include "reader.h"

#include <ostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "transcript.h"

namespace console {
namespace {

struct read_point {
  coordinate x{support::failed("not read")}, y{support::failed("not read")};
  std::string shown;
};

read_point read_from(const std::string& bytes, const char* codeset = "UTF-8") {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  EXPECT_EQ(write(p[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(p[1]);
  read_point r;
  transcript::subscribe([&r](std::string_view text) { r.shown += text; });
  {
    byte_source in(p[0]);
    word_reader reader(in, codeset);
    r.x = reader.read_coordinate();
    r.y = reader.read_coordinate();
    reader.finish_line();
  }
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

class ReaderOfAPoint : public testing::TestWithParam<point_case> {};

TEST_P(ReaderOfAPoint, ReadsThePointAndShowsItsLinesAndNoMore) {
  const point_case& c = GetParam();
  const read_point r = read_from(c.bytes);
  ASSERT_TRUE(r.x.number) << r.x.number.reason();
  ASSERT_TRUE(r.y.number) << r.y.number.reason();
  EXPECT_EQ(r.x.number.value(), c.x);
  EXPECT_EQ(r.y.number.value(), c.y);
  EXPECT_EQ(r.shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ReaderOfAPoint,
    testing::Values(
        // Both coordinates on one line: its rest is shown with x, and nothing of the next
        // line with y.
        point_case{"OneLineWithJunk", "1.3 2.7 junk\n\nlater\n", 1.3f, 2.7f, "1.3 2.7 junk\n"},
        point_case{"WhiteSpaceBeforeTheWords", "\n  \t1.5\n\n 2\n3\n", 1.5f, 2.0f, "\n  \t1.5\n\n 2\n"},
        // y on a line of its own, the rest of which is shown with it.
        point_case{"YOnALaterLineWithJunk", "1.3\n2.7 junk\nlater\n", 1.3f, 2.7f, "1.3\n2.7 junk\n"},
        point_case{"NoFinalLineFeed", "1.3 2.7", 1.3f, 2.7f, "1.3 2.7"},
        point_case{"NoFinalLineFeedAfterY", "1.3\n\t2.7", 1.3f, 2.7f, "1.3\n\t2.7"},
        point_case{"JunkWithoutAFinalLineFeed", "1.3\n2.7 junk", 1.3f, 2.7f, "1.3\n2.7 junk"},
        // Line ends of CR LF, as a file from another system has them.
        point_case{"CrLfLineEnds", "1.3\r\n2.7\r\nlater\r\n", 1.3f, 2.7f, "1.3\r\n2.7\r\n"},
        // CR alone, as Enter sends it in a terminal in raw mode.
        point_case{"CrLineEnds", "1.3\r2.7 junk\rlater\r", 1.3f, 2.7f, "1.3\r2.7 junk\r"}),
    [](const auto& c) { return std::string(c.param.name); });

// No number needs more than 4096 bytes: a word of that length is read and parsed, one byte
// more and it is refused.
TEST(ReaderWord, Of4096BytesIsTakenAndOneByteMoreIsRefused) {
  const std::string taken = std::string(4095, '0') + "7";
  read_point r = read_from(taken + " 2\n");
  ASSERT_TRUE(r.x.number) << r.x.number.reason();
  EXPECT_EQ(r.x.number.value(), 7.0f);
  EXPECT_EQ(r.y.number.value(), 2.0f);
  EXPECT_EQ(r.shown, taken + " 2\n");

  r = read_from("0" + taken + " 2\n");
  ASSERT_FALSE(r.x.number);
  EXPECT_EQ(r.x.number.reason(),
            "\"" + std::string(40, '0') + "...\" is not a number (it is longer than 4096 bytes)");
}

TEST(Reader, ShowsTheLineTypedAsTheTerminalShowsIt) {
  // Typed in the output's character set, shown in code page 866: one character each.
  const struct {
    const char* codeset;
    std::string typed;
    std::string shown;
  } cases[] = {
      {"UTF-8", "1.3 2.7 \xd0\xb0\xd0\xb1\xd0\xb2\n", "1.3 2.7 \xa0\xa1\xa2\n"},
      {"KOI8-R", "1.3 2.7 \xc1\xc2\xd7\n", "1.3 2.7 \xa0\xa1\xa2\n"},
      {"", "1.3 2.7 \xa0\xa1\xa2\n", "1.3 2.7 \xa0\xa1\xa2\n"},  // the bytes as they are
  };
  for (const auto& c : cases) {
    const read_point r = read_from(c.typed, c.codeset);
    EXPECT_TRUE(r.x.number && r.y.number) << c.codeset;
    EXPECT_EQ(r.shown, c.shown) << c.codeset;
  }
}

TEST(Reader, SkipsAByteOrderMarkAtTheStartOnlyAndDoesNotShowIt) {
  const read_point r = read_from("\xef\xbb\xbf" "1.5 2\n");
  ASSERT_TRUE(r.x.number && r.y.number);
  EXPECT_EQ(r.x.number.value(), 1.5f);
  EXPECT_EQ(r.shown, "1.5 2\n");
  // Not a whole mark: the start of the word.
  const read_point part = read_from("\xef\xbb" "1.5 2\n");
  ASSERT_FALSE(part.x.number);
  EXPECT_EQ(part.x.number.reason(), "\"\\xef\\xbb" "1.5\" is not a number");
}

// Through a pipe the LF of a CR LF may come in a read of its own, after the CR: it still ends
// the point's line, and is not left for the key wait that follows, which would take it for a
// key.
TEST(Reader, TakesTheLineFeedOfACrLfThatComesInALaterRead) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const std::string first = "1.3 2.7\r";
  ASSERT_EQ(write(p[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  std::string shown;
  transcript::subscribe([&shown](std::string_view text) { shown += text; });
  std::thread later([&] {
    // The reader has taken the whole first write when the pipe is empty.
    int waiting = 1;
    while (ioctl(p[0], FIONREAD, &waiting) == 0 && waiting > 0) sched_yield();
    EXPECT_EQ(write(p[1], "\nK", 2), 2);
    close(p[1]);
  });
  char next = 0;
  {
    byte_source in(p[0]);
    word_reader reader(in, "UTF-8");
    EXPECT_TRUE(reader.read_coordinate().number);
    EXPECT_TRUE(reader.read_coordinate().number);
    reader.finish_line();
    later.join();
    const taken t = in.take();
    ASSERT_EQ(t.what, taken::byte);
    next = static_cast<char>(t.value);
  }
  transcript::subscribe({});
  close(p[0]);
  EXPECT_EQ(next, 'K');
  EXPECT_EQ(shown, "1.3 2.7\r\n");
}

TEST(Reader, SaysThatAReadFailedRatherThanThatTheInputEnded) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  byte_source in(directory);
  word_reader reader(in, "UTF-8");
  const coordinate c = reader.read_coordinate();
  close(directory);
  EXPECT_TRUE(c.input_failed);
  ASSERT_FALSE(c.number);
  EXPECT_EQ(c.number.reason(), "Is a directory");
}

}  // namespace
}  // namespace console
