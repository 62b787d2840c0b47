// Text out: the programs' texts are code page 866 bytes, converted to the output's character
// set, which the process chooses at start (see choose_output_codeset in process.cpp), so that
// a UTF-8 terminal shows the Cyrillic right. Numbers are written the same in every locale.
// Everything written is also added to the console's transcript.
#pragma once

#include <string_view>

namespace console {

/// The character set standard output is written in, by its name for iconv; chosen once by the
/// process at start. Until then, and for "CP866" or a set that iconv does not know, the bytes
/// go out as they are.
void use_output_codeset(const char* codeset);

/// True when the output's character set is UTF-8 (so is, presumably, the terminal's input).
bool utf8_output();

/// Writes system text given in code page 866.
void put(std::string_view cp866);

/// Writes a real number in the programs' number format.
void put(float value);

}  // namespace console
