#include "terminal.h"

#include <csignal>

#include <sys/ioctl.h>
#include <sys/stat.h>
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

settings modes;

// False when the terminal refuses the settings (EIO once it has hung up, say).
bool apply(const termios& mode) { return tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0; }

}  // namespace

bool save() {
  if (modes.have_saved) return true;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modes.saved) != 0) return false;
  modes.keys = modes.saved;
  modes.keys.c_lflag &= ~(ICANON | ECHO);
  // Ctrl-C ends a wait even in a terminal that had it off (`stty raw`): the program restores
  // the terminal's settings on the way out, and nothing else could end the wait.
  modes.keys.c_lflag |= ISIG;
  modes.keys.c_cc[VMIN] = 1;
  modes.keys.c_cc[VTIME] = 0;
  modes.have_saved = true;
  return true;
}

bool enter_key_mode() {
  modes.in_key_mode = 1;  // first: a Ctrl-Z in between must find the settings to hand back
  if (apply(modes.keys)) return true;
  modes.in_key_mode = 0;
  return false;
}

void leave_key_mode() {
  if (!modes.in_key_mode) return;
  apply(modes.saved);  // a terminal that refuses them has hung up: nothing is left to restore
  modes.in_key_mode = 0;
}

void restore() {
  if (modes.in_key_mode) {
    modes.in_key_mode = 0;
    apply(modes.saved);
  }
}

bool echoes() { return save() && (modes.saved.c_lflag & ECHO); }

bool output_is_terminal() { return isatty(STDOUT_FILENO); }

bool input_is_output() {
  struct stat in, out;
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && fstat(STDIN_FILENO, &in) == 0 &&
         fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev;
}

window_size size() {
  winsize w{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0) return {};
  return {w.ws_col, w.ws_row, w.ws_xpixel, w.ws_ypixel};
}

void hand_back() {
  if (modes.in_key_mode) apply(modes.saved);
}

void take_back() {
  if (modes.in_key_mode) apply(modes.keys);
}

}  // namespace console::terminal
