// The number format for any float bit pattern: well-formed text that reads back within half a
// unit of its last place (the sixth decimal, or the seventh significant digit in exponent form).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/number_format.h"

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  float v;
  std::memcpy(&v, data, 4);
  const std::string t = console::format_number(v);
  if (std::isnan(v)) {
    if (t != "nan") std::abort();
    return 0;
  }
  const bool negative = std::signbit(v);
  if ((t[0] == '-') != negative) std::abort();
  const std::string m = negative ? t.substr(1) : t;
  if (std::isinf(v)) {
    if (m != "inf") std::abort();
    return 0;
  }
  // digits [. digits] [e (+|-) dd[d]]: no trailing zero after the point, no bare point
  std::size_t e = m.find('e');
  std::string mantissa = m.substr(0, e);
  if (mantissa.empty() || !digit(mantissa[0])) std::abort();
  std::size_t point = mantissa.find('.');
  for (std::size_t i = 0; i < mantissa.size(); ++i)
    if (i != point && !digit(mantissa[i])) std::abort();
  if (point != std::string::npos && (point + 1 == mantissa.size() || mantissa.back() == '0')) std::abort();
  long double unit = 1e-6L;
  if (e != std::string::npos) {
    std::string exponent = m.substr(e + 1);
    if (exponent.size() < 3 || (exponent[0] != '+' && exponent[0] != '-') || !digit(exponent[1]) ||
        !digit(exponent[2]))
      std::abort();
    if (mantissa.size() > 8 || mantissa[0] == '0' || (mantissa.size() > 1 && point != 1)) std::abort();
    unit = std::pow(10.0L, std::atoi(exponent.c_str()) - 6);
  } else if (point != std::string::npos && mantissa.size() - point - 1 > 6) {
    std::abort();
  }
  const long double back = std::strtold(m.c_str(), nullptr);
  if (std::fabs(back - std::fabs(static_cast<long double>(v))) > unit * 0.5000001L) std::abort();
  return 0;
}
