// The number format for any float bit pattern, judged by an exact reference: the choice
// between the fixed and the exponent form, the rounding of halves and the trimming must give
// the same text to the last character.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/number_format.h"
#include "fuzz/number_format_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  float v;
  std::memcpy(&v, data, 4);
  static fuzz::number_format_reference reference;
  if (console::format_number(v) != reference.format(v)) std::abort();
  return 0;
}
