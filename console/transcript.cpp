#include "transcript.h"

#include <utility>

#include <unistd.h>

namespace console::transcript {
namespace {

std::function<void(std::string_view)> shown;
bool mid_line = false;

void add(std::string_view cp866, bool on_terminal) {
  if (cp866.empty()) return;
  if (on_terminal) mid_line = cp866.back() != '\n';
  if (shown) shown(cp866);
}

}  // namespace

void add_written(std::string_view cp866) {
  static const bool on_terminal = isatty(STDOUT_FILENO);
  add(cp866, on_terminal);
}

void add_typed(std::string_view cp866) {
  static const bool on_terminal = isatty(STDIN_FILENO);
  add(cp866, on_terminal);
}

void subscribe(std::function<void(std::string_view cp866)> subscriber) { shown = std::move(subscriber); }

bool terminal_mid_line() { return mid_line; }

}  // namespace console::transcript
