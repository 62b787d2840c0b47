// Text out: the programs' texts are code page 866 bytes. They reach standard output as they
// are when the character-type locale is plain ASCII (the C locale), and converted to the
// locale's codeset otherwise, so that a UTF-8 terminal shows the Cyrillic right. Numbers are
// written the same in every locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace console {

/// Writes system text given in code page 866.
void put(std::string_view cp866);

/// Writes a real number in the programs' number format.
void put(float value);

/// Something that sees the console's text as well: every put(), in code page 866, and the
/// input the programs read, as typed (see echo). At most one; nullptr removes it.
using text_listener = void (*)(std::string_view cp866, void* context);
void set_text_listener(text_listener listener, void* context);

/// Hands bytes that the user typed to the listener, as a terminal shows its own echo.
void echo(std::string_view typed);

/// Flushes standard output. When the text cannot be written (a closed pipe, a full disk),
/// says so on standard error and ends the program with status output_failure_status.
void flush_output();

inline constexpr int output_failure_status = 3;

/// The program's name, for its messages.
void set_program_name(const char* name);
const char* program_name();

}  // namespace console
