#include "terminal.h"

#include <csignal>

#include <termios.h>
#include <unistd.h>

namespace console::terminal {
namespace {

struct settings {
  termios saved;  // as the program found them
  termios keys;   // the same without line editing and echo
  bool have_saved = false;
  volatile std::sig_atomic_t in_key_mode = 0;
};

settings t;

void apply(const termios& mode) { tcsetattr(STDIN_FILENO, TCSANOW, &mode); }

}  // namespace

bool save() {
  if (t.have_saved) return true;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &t.saved) != 0) return false;
  t.keys = t.saved;
  t.keys.c_lflag &= ~(ICANON | ECHO);
  t.keys.c_cc[VMIN] = 1;
  t.keys.c_cc[VTIME] = 0;
  t.have_saved = true;
  return true;
}

void enter_key_mode() {
  t.in_key_mode = 1;
  apply(t.keys);
}

void leave_key_mode() {
  apply(t.saved);
  t.in_key_mode = 0;
}

void restore() {
  if (t.in_key_mode) {
    t.in_key_mode = 0;
    apply(t.saved);
  }
}

void hand_back() {
  if (t.in_key_mode) apply(t.saved);
}

void take_back() {
  if (t.in_key_mode) apply(t.keys);
}

}  // namespace console::terminal
