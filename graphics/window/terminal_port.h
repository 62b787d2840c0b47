// What a backend that draws in the terminal the program runs in needs of that terminal, and
// nothing more: to write to it, to ask it something and read its answers, and to hear when its
// window changes size. The console owns the terminal (its modes, standard input and output,
// the signals); it lends it to the backend through this interface (graphics/console_link),
// so that the backend never sees the console, nor the console the backend.
#pragma once

#include <string>
#include <string_view>

namespace graphics {

/// The terminal's size: in character cells, and in pixels where the terminal says (0 where it
/// does not).
struct terminal_size {
  int columns = 0, rows = 0;
  int width = 0, height = 0;
};

/// Takes a terminal's answers out of what comes back from it after a query: the bytes read
/// from standard input hold the answers and, before and between them, whatever the user typed
/// meanwhile, which is input and must stay input.
class answer_reader {
 public:
  /// The next bytes that came back, in order. Appends to `typed` those that belong to no
  /// answer; the start of what may be an answer is held until the bytes after it tell. True
  /// once the last answer awaited is in.
  virtual bool take(std::string_view bytes, std::string& typed) = 0;
  /// At the end of the round trip: appends to `typed` what is held, which was no answer.
  virtual void finish(std::string& typed) = 0;

 protected:
  ~answer_reader() = default;
};

class terminal_port {
 public:
  /// What a round trip gave.
  enum class asked {
    answered,    ///< the reader said the last answer is in
    timed_out,   ///< it was not in within the time given
    cannot_ask,  ///< standard input is not the terminal written to: nothing was written
  };

  /// True when standard output is a terminal.
  virtual bool is_terminal() const = 0;
  /// True when the terminal's text is written in UTF-8 (so it shows the block characters).
  virtual bool writes_utf8() const = 0;
  /// The terminal's size now.
  virtual terminal_size size() const = 0;
  /// Writes `bytes` as they are, after the text written so far. A terminal that cannot be
  /// written to ends the program, as any output that cannot be written does.
  virtual void write(std::string_view bytes) = 0;
  /// Writes `query` and hands what comes back to `reader` until it has the last answer or
  /// `timeout_ms` have passed; meanwhile nothing typed is echoed or lost: the bytes the reader
  /// leaves are given back to standard input, to be read as typed, and shown as the terminal
  /// would have shown them.
  virtual asked ask(std::string_view query, answer_reader& reader, int timeout_ms) = 0;
  /// A descriptor that becomes readable when the terminal's window has changed size; -1 when
  /// there is none.
  virtual int resize_descriptor() = 0;
  /// True when the window has changed size since the last call; empties the descriptor.
  virtual bool take_resizes() = 0;

 protected:
  ~terminal_port() = default;
};

}  // namespace graphics
