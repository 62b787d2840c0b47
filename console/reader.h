// Reading the point from standard input: the bytes become whitespace-delimited words, and the
// bytes consumed are shown in the console's transcript the way a terminal echoes a line.
#pragma once

#include <cstddef>
#include <string>

#include <locale.h>

#include "input.h"
#include "number_parser.h"

namespace console {

/// Words from a byte source, parsed as coordinates. Memory stays bounded whatever the input:
/// white space is shown and forgotten as it is skipped, and a word is read no further than
/// longest_word + 1 bytes.
class word_reader {
 public:
  /// Reads from `in`; problems quote words as the locale `shown_in` prints them.
  word_reader(byte_source& in, locale_t shown_in) : in_(in), shown_in_(shown_in) {}

  /// Skips white space, reads one word and parses it (see parse_coordinate). The rest of the
  /// word's line is shown at once, as a terminal shows a line before the program reads it.
  coordinate read_coordinate();

  /// Consumes the rest of the current input line, so that the key that ended the dialogue is
  /// not taken for a key press later.
  void finish_line();

 private:
  int take_byte();
  void give_back_byte();
  void show_now();
  void echo_rest_of_line();

  byte_source& in_;
  locale_t shown_in_;
  std::string shown_;  // consumed bytes not yet added to the transcript
  // Bytes at the front of the source's buffer that were shown ahead of being consumed.
  std::size_t echoed_ahead_ = 0;
  bool last_was_shown_ = false;
};

/// read_coordinate and finish_line of standard input, shown in the locale the process set.
coordinate read_coordinate();
void finish_line();

}  // namespace console
