#include "abilities.h"

#include <charconv>
#include <vector>

namespace graphics::terminal {
namespace {

constexpr char escape = '\x1b';

// The id of the kitty query, which its answer repeats.
constexpr std::string_view kitty_id = "i=31";

// No answer is longer: a sequence that is, is no answer.
constexpr std::size_t longest_answer = 128;

// The numbers of a control sequence's parameters ("62;4;22": 62, 4, 22); false when one is not
// a number.
bool numbers(std::string_view parameters, std::vector<int>& out) {
  while (!parameters.empty()) {
    const std::size_t end = parameters.find(';');
    const std::string_view one = parameters.substr(0, end);
    int n = 0;
    const auto [last, error] = std::from_chars(one.data(), one.data() + one.size(), n);
    if (error != std::errc() || last != one.data() + one.size()) return false;
    out.push_back(n);
    if (end == std::string_view::npos) break;
    parameters.remove_prefix(end + 1);
  }
  return true;
}

}  // namespace

std::string queries(bool ask_pixels) {
  // The cursor saved first (ESC 7), and put back with what follows it erased (ESC 8, CSI J)
  // after the last query: a terminal that knows no application program command (the Linux
  // console) shows the kitty query's text, which goes again at once.
  std::string q = "\x1b" "7";
  // A query action on a 1 x 1 image of direct RGB data: a terminal of the kitty protocol says
  // OK or why not, and shows nothing; others ignore the command.
  q += std::string("\x1b_G") + std::string(kitty_id) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  if (ask_pixels) q += "\x1b[14t";  // the text area's size in pixels: CSI 4 ; height ; width t
  q += "\x1b[c";                    // the primary device attributes: CSI ? attributes c
  q += "\x1b" "8\x1b[J";
  return q;
}

bool answers::take(std::string_view bytes, std::string& typed) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char c = bytes[at];
    if (complete_) {
      typed += c;
      continue;
    }
    switch (state_) {
      case state::ground:
        if (c == escape) {
          held_ = c;
          state_ = state::escape;
        } else {
          typed += c;
        }
        break;
      case state::escape:
        if (c == '[' || c == '_') {
          held_ += c;
          state_ = c == '[' ? state::control : state::command;
        } else if (c == escape) {
          typed += held_;  // a lone ESC: a key of its own
        } else {
          held_ += c;  // ESC and a key (Alt with it)
          typed += held_;
          held_.clear();
          state_ = state::ground;
        }
        break;
      case state::control:
        if (c >= 0x20 && c <= 0x3f) {  // parameters and intermediates
          held_ += c;
        } else if (c >= 0x40 && c <= 0x7e) {
          held_ += c;
          sequence_done(typed);
        } else {  // not a control sequence after all: what came so far is typed
          typed += held_;
          held_.clear();
          state_ = state::ground;
          --at;  // and this byte is looked at afresh
        }
        break;
      case state::command:
        held_ += c;
        if (c == escape) state_ = state::command_escape;
        break;
      case state::command_escape:
        if (c == '\\') {
          held_ += c;
          sequence_done(typed);
        } else {
          held_.pop_back();  // the ESC starts something else
          typed += held_;
          held_ = escape;
          state_ = state::escape;
          --at;  // this byte is looked at after that ESC
        }
        break;
    }
    if (held_.size() > longest_answer) {
      typed += held_;
      held_.clear();
      state_ = state::ground;
    }
  }
  return complete_;
}

void answers::finish(std::string& typed) {
  typed += held_;
  held_.clear();
  state_ = state::ground;
}

void answers::sequence_done(std::string& typed) {
  if (!answer(held_)) typed += held_;
  held_.clear();
  state_ = state::ground;
}

// True when `sequence`, a whole control sequence or command, is one of the answers awaited.
bool answers::answer(std::string_view sequence) {
  std::vector<int> n;
  if (sequence.starts_with("\x1b[?") && sequence.ends_with('c')) {
    if (!numbers(sequence.substr(3, sequence.size() - 4), n)) return false;
    for (int attribute : n) said_.sixel |= attribute == 4;
    complete_ = true;
    return true;
  }
  if (sequence.starts_with("\x1b[4;") && sequence.ends_with('t')) {
    if (!numbers(sequence.substr(4, sequence.size() - 5), n) || n.size() != 2) return false;
    said_.height = n[0];
    said_.width = n[1];
    return true;
  }
  if (sequence.starts_with("\x1b_G") && sequence.ends_with("\x1b\\")) {
    const std::string_view body = sequence.substr(3, sequence.size() - 5);  // "i=31;OK"
    const std::size_t semicolon = body.find(';');
    if (body.substr(0, semicolon) != kitty_id || semicolon == std::string_view::npos) return false;
    said_.kitty = body.substr(semicolon + 1) == "OK";
    return true;
  }
  return false;
}

}  // namespace graphics::terminal
