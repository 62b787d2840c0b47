// The number in one word of input, as the programs read a coordinate: a pure function of the
// word, for the reader and for the fuzzer.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/result.h"

namespace console {

/// No number needs more bytes than this; the reader stops reading a word that passes it.
inline constexpr std::size_t longest_word = 4096;

/// The word must be a real number in decimal notation, [+-]digits[.digits][e[+-]digits] (a
/// point as the decimal separator in every locale), whose magnitude is within the float range,
/// and at most longest_word bytes long; it is rounded to the nearest float. An empty word means
/// that the input ended first. Otherwise the reason says what was found instead of a number,
/// quoting the word as a message shows it in the character set `codeset` (see printable.h), cut
/// after 40 bytes.
support::result<float> parse_coordinate(std::string_view word, const char* codeset);

}  // namespace console
