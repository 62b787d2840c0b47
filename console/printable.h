// Bytes from outside (a word of the input, an argument, a file name) as a one-line message can
// show them on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

/// `bytes`, in the character set `codeset` (see decoder), as a message can show them: each
/// character of the set that a terminal shows as a visible mark, or as the ASCII space, as it
/// is; as \xNN, byte by byte, every other: C0 and C1 controls, DEL, surrogates, unassigned code
/// points, the characters that are invisible or reorder the text around them (format
/// characters such as U+200B and U+202E, spaces other than the ASCII space, the line and
/// paragraph separators), and bytes that are no character of the set. Once the result has
/// reached `at_most` bytes, "..." ends it; it is cut only between characters. A pure function
/// of its arguments.
std::string printable(std::string_view bytes, const char* codeset, std::size_t at_most);

}  // namespace console
