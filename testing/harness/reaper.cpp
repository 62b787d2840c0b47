// reaper PROGRAM [ARG...]: runs PROGRAM and tells what it left behind. It is the subreaper of
// everything PROGRAM starts, so a process that outlives its parent, even one that forked twice
// and started a session of its own (a daemon), is handed to it instead of to init. Once PROGRAM
// has ended, whatever is still alive below it gets a moment to end; what remains is named on
// standard error, one line each ("left behind: PID COMMAND LINE"), and killed. The exit status
// is PROGRAM's (128 + the signal that ended it), or 127 when it cannot be started.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The command line of a process, its arguments joined by spaces.
std::string command_line(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!line.empty() && line.back() == '\0') line.pop_back();
  for (char& c : line)
    if (c == '\0') c = ' ';
  return line;
}

// The processes whose parent is this one, zombies left out.
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  const std::string self = std::to_string(getpid());
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // "PID (COMMAND) STATE PPID ...": the command may hold spaces and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
    if (state != 'Z' && std::to_string(parent) == self) found.push_back(std::stoi(name));
  }
  return found;
}

// Reaps the children that have ended; true while some are still alive.
bool reap_ended() {
  for (;;) {
    const pid_t ended = waitpid(-1, nullptr, WNOHANG);
    if (ended > 0) continue;
    return ended == 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: reaper PROGRAM [ARG...]\n");
    return 2;
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("reaper: prctl(PR_SET_CHILD_SUBREAPER)");
    return 127;
  }
  const pid_t program = fork();
  if (program < 0) return 127;
  if (program == 0) {
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int status = 0;
  while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  // A moment for what is ending anyway; then each that is left is named and killed, and its
  // own children come to this process in turn.
  const auto patience = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (reap_ended() && std::chrono::steady_clock::now() < patience)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::set<pid_t> named;
  while (reap_ended()) {
    for (const pid_t left : children()) {
      if (named.insert(left).second)
        std::fprintf(stderr, "left behind: %d %s\n", static_cast<int>(left), command_line(left).c_str());
      kill(left, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return result;
}
