#include "transcript.h"

#include <cstddef>
#include <utility>

#include <sys/ioctl.h>
#include <unistd.h>

namespace console::transcript {
namespace {

struct state {
  std::function<void(std::string_view)> shown;
  bool terminal_mid_line = false;
  bool output_mid_line = false;
  // Bytes typed that the terminal had echoed before the program last wrote, and that the
  // reader has not consumed yet.
  std::size_t echoed_before_written = 0;
};

state so_far;

// True when standard input is a terminal, asked at the first call only: it stays so.
bool input_on_terminal() {
  static const bool on_terminal = isatty(STDIN_FILENO);
  return on_terminal;
}

// The bytes typed at the terminal and not read yet. Line mode hands the program whole lines,
// and counts only those.
std::size_t waiting_on_terminal() {
  int n = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace

void add_written(std::string_view cp866) {
  static const bool output_on_terminal = isatty(STDOUT_FILENO);
  if (cp866.empty()) return;
  const bool mid_line = cp866.back() != '\n';
  so_far.output_mid_line = mid_line;
  if (output_on_terminal) so_far.terminal_mid_line = mid_line;
  if (input_on_terminal()) so_far.echoed_before_written = waiting_on_terminal();
  if (so_far.shown) so_far.shown(cp866);
}

void add_typed(std::string_view typed, std::string_view cp866) {
  if (input_on_terminal() && !typed.empty()) {
    if (typed.size() <= so_far.echoed_before_written) {
      so_far.echoed_before_written -= typed.size();
    } else {
      so_far.echoed_before_written = 0;
      so_far.terminal_mid_line = typed.back() != '\n';
    }
  }
  if (so_far.shown && !cp866.empty()) so_far.shown(cp866);
}

void subscribe(std::function<void(std::string_view cp866)> subscriber) { so_far.shown = std::move(subscriber); }

bool subscribed() { return static_cast<bool>(so_far.shown); }

bool terminal_mid_line() { return so_far.terminal_mid_line; }

bool output_mid_line() { return so_far.output_mid_line; }

}  // namespace console::transcript
