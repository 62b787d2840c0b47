// Reading the point from standard input: the bytes become whitespace-delimited words, and the
// bytes consumed are shown in the console's transcript the way a terminal echoes a line.
#pragma once

#include "number_parser.h"

namespace console {

/// Skips white space, reads one word and parses it (see parse_coordinate). The rest of the
/// word's line is shown at once, as a terminal shows a line before the program reads it.
coordinate read_coordinate();

/// Consumes the rest of the current input line, so that the key that ended the dialogue is not
/// taken for a key press later.
void finish_line();

}  // namespace console
