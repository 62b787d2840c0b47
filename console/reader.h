// Reading the point from standard input: the bytes become whitespace-delimited words, and the
// bytes consumed are shown in the console's transcript the way a terminal echoes a line.
#pragma once

#include <cstddef>
#include <string>

#include "input.h"
#include "number_parser.h"
#include "support/result.h"
#include "text.h"

namespace console {

/// What reading one coordinate gave.
struct coordinate {
  support::result<float> number;  ///< the number, or why the word read is not one
  bool input_failed = false;      ///< the input could not be read: number's reason is the system's
};

/// Words from a byte source, parsed as coordinates. Memory stays bounded whatever the input:
/// white space is shown and forgotten as it is skipped, and a word is read no further than
/// longest_word + 1 bytes. A UTF-8 byte-order mark at the very start of the input is skipped,
/// as text tools do (elsewhere it is a character of the word it is in).
class word_reader {
 public:
  /// Reads from `in`, whose bytes are in the character set `codeset` (the output's, "" for
  /// bytes taken as they are): problems quote words in it, and the transcript gets them in
  /// code page 866, converted only while it has a subscriber.
  word_reader(byte_source& in, std::string codeset) : in_(in), codeset_(codeset), typed_(codeset) {}

  /// Skips white space, reads one word and parses it (see parse_coordinate). The rest of the
  /// word's line is shown at once, as a terminal shows a line before the program reads it.
  /// Standard output is flushed before a read that may have to wait.
  coordinate read_coordinate();

  /// Consumes the rest of the current input line, so that the key that ended the dialogue is
  /// not taken for a key press later. A line ends with LF, CR LF, or a CR alone (Enter in a
  /// terminal in raw mode sends no LF).
  void finish_line();

 private:
  int take_byte();
  /// The source's next byte, no_byte at the end of input or once a read has failed. With
  /// nothing buffered it flushes standard output first, as the read may wait, and sleeps while
  /// a non-blocking descriptor has nothing.
  int next_byte();
  void give_back_byte();
  void show_now();
  void echo_rest_of_line();

  static constexpr int no_byte = -1;  // take_byte at the end of input, or when a read failed

  byte_source& in_;
  std::string codeset_;
  typed_text typed_;
  std::string shown_;  // consumed bytes not yet added to the transcript
  // Bytes at the front of the source's buffer that were shown ahead of being consumed.
  std::size_t echoed_ahead_ = 0;
  bool last_was_shown_ = false;
  bool at_start_ = true;  // no coordinate has been read yet
  int read_error_ = 0;    // the errno of a read that failed
};

/// read_coordinate and finish_line of standard input, in the output's character set.
coordinate read_coordinate();
void finish_line();

}  // namespace console
