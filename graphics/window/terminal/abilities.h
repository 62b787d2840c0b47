// What a terminal can show, as it says itself when asked: pixel graphics as sixel (attribute
// 4 of its primary device attributes) or by the kitty graphics protocol (the answer to a
// query action), and the size of its text area in pixels. The queries are followed by one
// request for the primary device attributes, which every terminal answers, and answers in
// order: when that answer is in, every answer is in, and a terminal that knows none of the
// queries costs one round trip.
#pragma once

#include <string>
#include <string_view>

#include "graphics/window/terminal_port.h"

namespace graphics::terminal {

struct abilities {
  bool sixel = false;  ///< the device attributes include 4
  bool kitty = false;  ///< the kitty graphics query was answered OK
  int width = 0, height = 0;  ///< the text area in pixels, where the terminal said
};

/// The queries, in order: kitty's query action, the text area in pixels when `ask_pixels`, and
/// the primary device attributes last; the screen as it was before them after them.
std::string queries(bool ask_pixels);

/// Reads the answers to queries() out of the bytes that come back, as a state machine over
/// them: outside an escape sequence every byte is typed; ESC starts a sequence, which is
/// collected whole (a control sequence to its final byte, an application program command to
/// its string terminator) and then either taken as an answer or handed on as typed bytes (a
/// key such as an arrow sends one). A sequence longer than any answer is typed too.
class answers final : public answer_reader {
 public:
  bool take(std::string_view bytes, std::string& typed) override;
  void finish(std::string& typed) override;

  /// What the answers said so far.
  const abilities& said() const { return said_; }
  /// True once the device attributes, the last answer, are in.
  bool complete() const { return complete_; }

 private:
  enum class state { ground, escape, control, command, command_escape };
  // The sequence in `held_` is whole: taken as an answer, or appended to `typed`.
  void sequence_done(std::string& typed);
  bool answer(std::string_view sequence);

  state state_ = state::ground;
  std::string held_;
  abilities said_;
  bool complete_ = false;
};

}  // namespace graphics::terminal
