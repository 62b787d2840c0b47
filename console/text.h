// Text out: the programs' texts are code page 866 bytes. They reach standard output as they
// are when the character-type locale is plain ASCII (the C locale), and converted to the
// locale's character set otherwise, so that a UTF-8 terminal shows the Cyrillic right.
// Numbers are written the same in every locale. Everything written is also added to the
// console's transcript.
#pragma once

#include <string_view>

namespace console {

/// The character set standard output is written in, by its name in the C library; chosen once
/// by the process at start. Until then the bytes go out as they are.
void use_output_codeset(const char* codeset);

/// Writes system text given in code page 866.
void put(std::string_view cp866);

/// Writes a real number in the programs' number format.
void put(float value);

}  // namespace console
