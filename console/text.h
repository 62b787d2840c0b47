// Text out: the programs' texts are code page 866 bytes, converted to the output's character
// set, which is chosen once at start (choose_output_codeset), so that a UTF-8 terminal shows
// the Cyrillic right. Numbers are written the same in every locale. Everything written is also
// added to the console's transcript. And the other way: what the user types, in the output's
// character set, as code page 866 for the transcript; text from outside as a message shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "decoding.h"

namespace console {

/// Sets LC_CTYPE from the environment and chooses the output's character set, by its name for
/// iconv: the locale's own when it loads; the one its name says ("en_US.UTF-8": UTF-8) when it
/// does not; and for the C or POSIX locale, or a name that says none, UTF-8 when standard
/// output is a terminal (what nearly every terminal speaks today). "" when the programs' own
/// code page 866 bytes go out as they are: for the C locale in a pipe or a file, and for a
/// character set that iconv does not know or that no terminal shows (see shown_on_terminals).
std::string choose_output_codeset();

/// True for a character set in which a terminal can show the programs' texts: ASCII comes out
/// of the conversion as it is (digits, letters, signs, line feeds), and no other character
/// becomes a control byte (an escape sequence, a shift, a byte of a wider code unit). UTF-16,
/// UTF-32, UCS-2, EBCDIC, UTF-7 and ISO-2022 are not; UTF-8, KOI8-R, ASCII are.
bool shown_on_terminals(const char* codeset);

/// Writes from now on in `codeset` (as choose_output_codeset gives it).
void use_output_codeset(const std::string& codeset);

/// The output's character set, "" while the bytes go out as they are.
const std::string& output_codeset();

/// True when the output's character set is UTF-8 (so is, presumably, the terminal's input).
bool utf8_output();

/// Writes system text given in code page 866.
void put(std::string_view cp866);

/// Writes a real number in the programs' number format.
void put(float value);

/// Writes bytes as they are, after the text written so far, and flushes them: escape
/// sequences and pictures for the terminal, which are not text (nor in the transcript).
void put_bytes(std::string_view bytes);

/// Bytes from outside (an argument, a file name, a reason from the system) as a message on
/// standard error shows them: in the output's character set (ASCII while the output's bytes go
/// out as they are), controls and invisible characters escaped (see printable.h), cut after
/// `at_most` bytes.
std::string from_outside(std::string_view bytes, std::size_t at_most = 40);

/// What the user typed, in the character set `codeset` (the output's: the terminal shows the
/// typed bytes in it), as code page 866 for the transcript: one character for each character
/// typed, "?" for one that code page 866 lacks and for each byte that is no character of the
/// set. With codeset "" the bytes are taken as they are. A character cut between two pieces
/// is kept for the next.
class typed_text {
 public:
  explicit typed_text(std::string codeset);
  /// The next piece in code page 866; valid until the next call.
  std::string_view to_cp866(std::string_view typed);

 private:
  bool as_they_are_;
  decoder characters_;
  std::string bytes_;  // the piece, after what was cut short at the end of the last one
  std::string cp866_;
};

}  // namespace console
