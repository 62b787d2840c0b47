// Reading one coordinate of the point from standard input.
#pragma once

#include <string>
#include <string_view>

namespace console {

struct coordinate {
  bool ok;
  float value;
  std::string problem;  // when !ok: what was found instead of a number, for a message
};

/// Skips white space and reads one whitespace-delimited word, which must be a real number in
/// decimal notation ([+-]digits[.digits][e[+-]digits], a point as the decimal separator in
/// every locale) whose magnitude is within the float range; it is rounded to the nearest
/// float. The bytes consumed are echoed to the text listener.
coordinate read_coordinate();

/// The number in one word, by the rules of read_coordinate.
coordinate parse_coordinate(std::string_view word);

/// Consumes the rest of the current input line, so that the key that ended the dialogue is not
/// taken for a key press later.
void finish_line();

}  // namespace console
