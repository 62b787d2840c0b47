/*
 * Runs a program on a pseudo-terminal and lets a test type, read, resize, signal and wait. The
 * constructor forks the program onto the slave side and keeps the master, through which everything
 * typed and shown passes. drain() is the one place that reads the master, and the waiting methods
 * call it as they go, so output gathers in one growing string. Whichever method sees the program
 * end reaps it and stores its status, which the destructor checks before it kills anything.
 */
#include "pty_session.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.h"

namespace harness {

namespace {

// winsize wants rows before columns, the reverse of pty_size.
winsize window_of(pty_size size) {
  return {static_cast<unsigned short>(size.rows), static_cast<unsigned short>(size.columns),
          static_cast<unsigned short>(size.width), static_cast<unsigned short>(size.height)};
}

}  // namespace

// Notes whether the test had failed already, so that the destructor shows the terminal only for a
// failure during this session. If openpty fails, master_ and pid_ both stay -1 and the destructor
// has nothing to end.
pty_session::pty_session(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, pty_size size)
    : program_(program), failed_before_(testing::Test::HasFailure()) {
  std::vector<std::string> environment = environment_with(env);
  std::vector<std::string> arguments = args;
  arguments.insert(arguments.begin(), program);
  int slave = -1;
  winsize window = window_of(size);
  if (openpty(&master_, &slave, nullptr, nullptr, &window) != 0) return;
  // Read before the fork, while the program cannot have changed anything yet.
  tcgetattr(slave, &initial_);
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    // Starts a new session with the slave as its controlling terminal and as descriptors 0 to 2,
    // which is what lets a hang-up or a new size reach the program as a signal.
    login_tty(slave);
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // With no slave open here, reading the master fails once the program's side has closed, and
  // drain() can report the end.
  close(slave);
}

namespace {

// The terminal's bytes as lines to read in a log: CR LF as a line end, the other controls (an
// escape sequence's ESC, say) as \xNN.
std::string readable(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Only a CR right before LF is dropped; a lone one shows as \x0d.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (c < 0x20 && c != '\n' && c != '\t') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      text += escaped;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

}  // namespace

pty_session::~pty_session() {
  // A check that failed while the session ran, whatever it printed itself, comes with what
  // the terminal showed.
  if (testing::Test::HasFailure() && !failed_before_) {
    drain(0);
    std::fprintf(stderr, "The terminal of %s showed:\n%s\n[end of the terminal]\n", program_.c_str(),
                 readable(output_).c_str());
  }
  // A status below 0 means not reaped yet. Once reaped, the pid could belong to another process,
  // so it must not be killed.
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void pty_session::type(const std::string& keys) {
  std::size_t done = 0;
  while (done < keys.size()) {
    // The terminal may take only part of the bytes, so the rest is offered again.
    ssize_t w = write(master_, keys.data() + done, keys.size() - done);
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

// One read of at most 4096 bytes. False stands for a timeout as well as for a closed terminal.
bool pty_session::drain(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char buf[4096];
  ssize_t r = read(master_, buf, sizeof buf);
  if (r > 0) output_.append(buf, static_cast<std::size_t>(r));
  return r > 0;
}

// Searches all output since the session began, so text that was shown earlier matches at once
// without reading.
bool pty_session::wait_for(const std::string& text, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (output_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    drain(static_cast<int>(left.count()));
  }
  return true;
}

termios pty_session::mode() const {
  termios t{};
  // On Linux the master reports the settings of the slave, so the program's changes are visible
  // from here.
  tcgetattr(master_, &t);
  return t;
}

bool pty_session::wait_key_mode(int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (!(mode().c_lflag & ICANON)) return true;
    // This is the 10 ms step between two looks, and it gives up early when the program ends.
    if (!still_running_after(10)) return false;
  }
  return false;
}

// Reaps the program if it has ended and keeps its status, since a second waitpid could not get it
// again; wait_end() then returns the stored one.
bool pty_session::still_running_after(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    int ws = 0;
    if (waitpid(pid_, &ws, WNOHANG) == pid_) {
      status_ = status_of(ws);
      return false;
    }
    drain(10);
  }
  return true;
}

// Looks at one window after another: with 50 and 5000 ms, at most 100 of them. A single window
// without a new sleep is enough.
bool pty_session::settles(int quiet_ms, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += quiet_ms) {
    const long woken = wake_ups_over(quiet_ms);
    if (woken < 0) return false;
    if (woken == 0) return true;
  }
  return false;
}

long pty_session::wake_ups_over(int ms) {
  const long before = wake_ups(pid_);
  if (!still_running_after(ms)) return -1;
  return wake_ups(pid_) - before;
}

int pty_session::wait_end(int timeout_ms) {
  if (status_ >= 0) return status_;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    int ws = 0;
    if (waitpid(pid_, &ws, WNOHANG) == pid_) {
      status_ = status_of(ws);
      // All the program wrote before it ended, however much is still in the terminal.
      while (drain(50)) {
      }
      return status_;
    }
    drain(10);
  }
  return -1;
}

void pty_session::hang_up() {
  if (master_ >= 0) close(master_);
  // Keeps the destructor from closing it twice. poll skips a negative descriptor, so drain() then
  // just waits out its time and returns false.
  master_ = -1;
}

void pty_session::signal(int sig) { kill(pid_, sig); }

void pty_session::resize(pty_size size) {
  const winsize window = window_of(size);
  // The kernel sends SIGWINCH only if the size really differs from the old one.
  ioctl(master_, TIOCSWINSZ, &window);
}

// Compares field by field, as a memcmp of the whole struct would also take in padding and the
// separate speed fields.
bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

long pty_session::peak_kb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace harness
