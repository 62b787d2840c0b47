// Reading a coordinate from arbitrary bytes, judged by an independent reference. A word is
// accepted exactly when it matches the number grammar (a POSIX regular expression here), is
// at most 4096 bytes long and is finite once rounded; its value is then the exact decimal
// rounded to the nearest float (MPFR at the float's precision and exponent range, subnormals
// included), sign of zero and all. A word that is refused gets a problem that is one line,
// without a control character, in the character set it is shown in.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <mpfr.h>
#include <regex.h>

#include "console/number_parser.h"
#include "fuzz/utf8.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool in_grammar(const std::string& w) {
  static regex_t number = [] {
    regex_t r;
    if (regcomp(&r, "^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$", REG_EXTENDED | REG_NOSUB) != 0)
      std::abort();
    return r;
  }();
  return w.find('\0') == std::string::npos && regexec(&number, w.c_str(), 0, nullptr, 0) == 0;
}

// The word, a number of the grammar, rounded to the nearest float.
float nearest_float(const std::string& w) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  // A float: 24 bits, the smallest subnormal 2^-149 = 0.5 * 2^-148, everything below 2^128.
  mpfr_set_emin(-148);
  mpfr_set_emax(128);
  mpfr_t x;
  mpfr_init2(x, 24);
  int ternary = mpfr_strtofr(x, w.c_str(), nullptr, 10, MPFR_RNDN);
  ternary = mpfr_subnormalize(x, ternary, MPFR_RNDN);
  const float f = mpfr_get_flt(x, MPFR_RNDN);
  mpfr_clear(x);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return f;
}

void check_problem(const std::string& problem, bool utf8) {
  if (problem.empty()) std::abort();
  for (unsigned char c : problem)
    if (c < 0x20 || c == 0x7f || (!utf8 && c >= 0x80)) std::abort();
  if (utf8 && !fuzz::printable_utf8(problem)) std::abort();
}

void check(std::string_view word) {
  const std::string w(word);
  bool accept = !w.empty() && w.size() <= console::longest_word && in_grammar(w);
  float expected = 0;
  if (accept) {
    expected = nearest_float(w);
    accept = std::isfinite(expected);
  }
  for (const bool utf8 : {false, true}) {
    const support::result<float> c = console::parse_coordinate(word, utf8 ? "UTF-8" : "ANSI_X3.4-1968");
    if (c.ok() != accept) std::abort();
    if (c && std::memcmp(&c.value(), &expected, sizeof expected) != 0) std::abort();
    if (!c) check_problem(c.reason(), utf8);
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
