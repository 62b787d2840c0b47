// The reader on bytes through a pipe: the coordinates it reads, and what it shows of them in
// the transcript, as a terminal shows the lines typed.
#include "reader.h"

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

TEST(Reader, ShowsTheLinesOfThePointAndNoMore) {
  // Both coordinates on one line: its rest is shown with x, and nothing of the next line
  // with y.
  const read_point r = read_from("1.3 2.7 junk\n\nlater\n");
  EXPECT_TRUE(r.x.ok && r.y.ok);
  EXPECT_EQ(r.x.value, 1.3f);
  EXPECT_EQ(r.y.value, 2.7f);
  EXPECT_EQ(r.shown, "1.3 2.7 junk\n");
}

TEST(Reader, ShowsWhiteSpaceSkippedBeforeTheWords) {
  const read_point r = read_from("\n  \t1.5\n\n 2\n3\n");
  EXPECT_EQ(r.x.value, 1.5f);
  EXPECT_EQ(r.y.value, 2.0f);
  EXPECT_EQ(r.shown, "\n  \t1.5\n\n 2\n");
}

}  // namespace
}  // namespace console
