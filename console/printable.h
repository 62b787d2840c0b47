// Bytes from outside (a word of the input) as a one-line message can show them on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <locale.h>

namespace console {

/// `bytes` as the character-type locale `shown_in` can print them: each valid, printable
/// character of its encoding as it is; C0 controls, DEL, C1 controls (U+0080-U+009F), other
/// unprintable characters and bytes that are not valid in the encoding as \xNN, byte by byte.
/// Once the result has reached `at_most` bytes, "..." ends it; it is cut only between
/// characters. A pure function of its arguments.
std::string printable(std::string_view bytes, locale_t shown_in, std::size_t at_most);

}  // namespace console
