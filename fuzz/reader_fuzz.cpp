// The reader of coordinates, which keeps state across reads (bytes read ahead, bytes echoed
// ahead), on the same bytes through a pipe fed two ways: whole, and in chunks of sizes the
// input chooses, each chunk written only when the reader has taken the one before, so that
// every read returns exactly one chunk. Both ways must give the same coordinates and problems,
// and those of the words split independently; the echo must be the input's characters in
// order, the same both ways once the point's line is finished.
//
// Input: one byte that says how many chunk sizes follow (two bytes each, taken modulo 4096,
// plus one), the sizes, then the bytes to read.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/input.h"
#include "console/reader.h"
#include "console/text.h"
#include "console/transcript.h"

namespace {

struct outcome {
  std::vector<console::coordinate> read;  // x, then y if x was a number
  std::string echo;
  bool finished = false;  // both were numbers and the rest of the line was consumed
};

bool same(const support::result<float>& a, const support::result<float>& b) {
  if (a.ok() != b.ok()) return false;
  return a ? std::memcmp(&a.value(), &b.value(), sizeof(float)) == 0 : a.reason() == b.reason();
}

bool same(const console::coordinate& a, const console::coordinate& b) {
  return a.input_failed == b.input_failed && same(a.number, b.number);
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t w = write(fd, bytes.data(), bytes.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // the reader has stopped reading
    bytes.remove_prefix(static_cast<std::size_t>(w));
  }
}

// The dialogue's reading, as the point dialogue does it: x; y when x was a number; then the
// rest of the line when both were.
outcome read_point(std::string_view bytes, const std::vector<std::size_t>& chunks) {
  int p[2];
  if (pipe(p) != 0) std::abort();
  outcome o;
  console::transcript::subscribe([&o](std::string_view text) { o.echo += text; });
  std::atomic<bool> reading{true};
  std::thread writer;
  if (chunks.empty()) {
    write_all(p[1], bytes);  // the pipe holds it all: inputs stay below its 64 KiB
    close(p[1]);
  } else {
    writer = std::thread([&] {
      std::size_t at = 0;
      for (std::size_t k = 0; at < bytes.size(); k = (k + 1) % chunks.size()) {
        int waiting = 1;
        while (reading && ioctl(p[1], FIONREAD, &waiting) == 0 && waiting > 0) sched_yield();
        if (!reading) break;
        const std::size_t n = std::min(chunks[k], bytes.size() - at);
        write_all(p[1], bytes.substr(at, n));
        at += n;
      }
      close(p[1]);
    });
  }
  {
    console::byte_source in(p[0]);
    console::word_reader reader(in, "UTF-8");
    o.read.push_back(reader.read_coordinate());
    if (o.read.back().number) o.read.push_back(reader.read_coordinate());
    if (o.read.back().number) {
      reader.finish_line();
      o.finished = true;
    }
  }
  reading = false;
  if (writer.joinable()) writer.join();
  close(p[0]);
  console::transcript::subscribe({});
  return o;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The input after a byte-order mark at its very start, which the reader skips.
std::string_view after_byte_order_mark(std::string_view bytes) {
  return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

// The words as the reader must split them: white space between, a word cut after one byte
// more than the longest a number may be.
std::vector<std::string_view> words(std::string_view bytes) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  for (int n = 0; n < 2; ++n) {
    while (i < bytes.size() && is_space(bytes[i])) ++i;
    const std::size_t start = i;
    while (i < bytes.size() && !is_space(bytes[i]) && i - start <= console::longest_word) ++i;
    w.push_back(bytes.substr(start, i - start));
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early closes its end
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t count = data[0] % 16 + 1;
  if (size < 1 + 2 * count) return 0;
  std::vector<std::size_t> chunks;
  for (std::size_t k = 0; k < count; ++k)
    chunks.push_back((data[1 + 2 * k] | data[2 + 2 * k] << 8) % 4096 + 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1 + 2 * count, size - 1 - 2 * count);

  const outcome whole = read_point(bytes, {});
  const outcome pieces = read_point(bytes, chunks);
  if (whole.read.size() != pieces.read.size()) std::abort();
  const std::vector<std::string_view> expected = words(after_byte_order_mark(bytes));
  for (std::size_t i = 0; i < whole.read.size(); ++i) {
    if (!same(whole.read[i], pieces.read[i])) std::abort();
    if (!same(whole.read[i].number, console::parse_coordinate(expected[i], "UTF-8"))) std::abort();
  }
  // The echo: the input's characters in code page 866, in order, however the reads cut them.
  console::typed_text decoding("UTF-8");
  const std::string typed(decoding.to_cp866(after_byte_order_mark(bytes)));
  for (const outcome* o : {&whole, &pieces})
    if (typed.compare(0, o->echo.size(), o->echo) != 0) std::abort();
  if (whole.finished && whole.echo != pieces.echo) std::abort();
  return 0;
}
