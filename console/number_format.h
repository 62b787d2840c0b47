// The one way the programs write a real number.
//
// Six digits after the decimal point, rounded half away from zero on the exact binary value,
// then trailing zeros (and a bare point) dropped: 10 -> "10", 0.5 -> "0.5",
// 0.0078125 -> "0.007813". Values whose leading digit has a decimal exponent outside
// -4..6 are written as d.dddddd, rounded and trimmed the same way, then e, the exponent's sign
// and at least two digits: "2.724774e-05". Every value with its sign bit set gets a minus
// sign ("-0"). Not-a-number is "nan" and infinities are "inf" and "-inf".
#pragma once

#include <string>

namespace console {

std::string format_number(float value);

}  // namespace console
