// Reading a coordinate from arbitrary bytes: the words the reader would see, each accepted as
// the nearest float of a decimal number, or refused with a one-line message.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/number_parser.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void check(std::string_view word) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  console::coordinate c = console::parse_coordinate(word, utf8);
  if (c.ok) {
    if (!std::isfinite(c.value)) std::abort();
    // The nearest float: within half a unit in the last place of the exact value.
    std::string w(word);
    for (char ch : w)
      if (!(ch == '+' || ch == '-' || ch == '.' || ch == 'e' || ch == 'E' || (ch >= '0' && ch <= '9'))) std::abort();
    long double exact = std::strtold(w.c_str(), nullptr);
    long double ulp = std::nextafter(std::fabs(c.value), INFINITY) - std::fabs(c.value);
    if (std::fabs(exact - c.value) > ulp * 0.5000001L + 1e-45L) std::abort();
  } else {
    if (c.problem.empty()) std::abort();
    for (unsigned char ch : c.problem)
      if (ch < 0x20 || ch == 0x7f) std::abort();  // one line without controls
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t i = 0;
  for (int words = 0; words < 2; ++words) {  // the reader takes x, then y
    while (i < bytes.size() && is_space(bytes[i])) ++i;
    std::size_t start = i;
    while (i < bytes.size() && !is_space(bytes[i])) ++i;
    check(bytes.substr(start, i - start));
  }
  return 0;
}
