/*
 * Starts programs as child processes under a controlled environment, feeds and collects their
 * standard streams, and turns the way they ended into one number. The public run functions differ
 * only in what they hand to run_child, which forks, connects three pipes, polls them until both
 * output streams end, and then reaps the child. Failures to set up come back as an outcome with
 * status -1 and a word in its error text. The rest are helpers for code that manages its own
 * children: ending one, decoding a wait status, counting sleeps.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harness {

namespace {

// What a program under test must not take from whoever runs the tests: the locale, the kind
// of terminal, the displays and the session bus.
bool pinned(const std::string& name) {
  for (const char* n : {"LANG", "LANGUAGE", "TERM", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                        "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
    if (name == n) return true;
  return name.rfind("LC_", 0) == 0;
}

}  // namespace

// An inherited entry survives only if its name is neither pinned nor set by an override, so an
// override HOME=/x pushes the old HOME out instead of standing beside it. The overrides themselves
// are appended as given, last.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = pinned(name);
    for (const auto& o : overrides)
      if (o.substr(0, o.find('=')) == name) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  bool term = false;
  for (const auto& o : overrides) term = term || o.rfind("TERM=", 0) == 0;
  // The caller's own TERM is gone by now, being pinned, so the default is needed whenever no
  // override names one.
  if (!term) env.push_back("TERM=xterm");
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

std::vector<std::string> in_mount_namespace(const std::vector<std::string>& command) {
  std::vector<std::string> args = {"--mount", "--propagation", "private"};
  // These go in front, since unshare takes the first word that is not an option as the command. An
  // ordinary user may make a mount namespace only from within a user namespace.
  if (geteuid() != 0) args.insert(args.begin(), {"--user", "--map-root-user"});
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // A child killed by SIGKILL (9) gives 137, as a shell reports it.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

void end_process(pid_t& pid, int patience_ms) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  constexpr int step_ms = 5;
  bool ended = false;
  for (int waited = 0; waited < patience_ms && !ended; waited += step_ms) {
    // Non-zero is either the reaped pid or -1 for a child that cannot be waited for; both end the
    // wait.
    ended = waitpid(pid, nullptr, WNOHANG) != 0;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

long wake_ups(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const std::string key = "voluntary_ctxt_switches:";
  // The key must stand at the start of the line, because the nonvoluntary_ctxt_switches line
  // contains it too.
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

namespace {

// How long a child may say nothing before it is taken for hung and killed. Generous: some
// tests read tens of megabytes before they write, several times slower under the sanitizers
// and on a machine busy with the rest of the suite.
constexpr int silence_limit_ms = 60000;

outcome run_child(const std::string& program, const std::string& input,
                  const std::vector<std::string>& env, const std::vector<std::string>& args,
                  bool output_closed, const std::vector<int>& closed = {},
                  const std::string& input_path = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {"", "pipe failed", -1, 0};
  // All strings and pointer arrays are made before fork, so that the child has nothing to allocate
  // before execve. The pointers lead into these strings, which must not change or move until then.
  std::vector<std::string> environment = environment_with(env);
  std::vector<char*> envp, argv;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string name = program;
  argv.push_back(name.data());
  std::vector<std::string> arguments = args;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    // The file takes the place of the pipe just put on descriptor 0. Status 126 tells a file that
    // did not open from 127, a program that did not start.
    if (!input_path.empty()) {
      int file = open(input_path.c_str(), O_RDONLY);
      if (file < 0) _exit(126);
      dup2(file, 0);
      close(file);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A child that kept in[1] would hold its own input open and never see its end. The descriptors
    // in `closed` go last, since the dup2 calls above would open them again.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    for (int fd : closed) close(fd);
    // An ignored signal stays ignored across execve, and this process ignores SIGPIPE from its
    // first run on.
    signal(SIGPIPE, SIG_DFL);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While this process held the writing ends of out and err, their readers would never see end of
  // file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A child that stops reading early then makes write fail with EPIPE instead of killing the test.
  // The setting outlasts this call.
  signal(SIGPIPE, SIG_IGN);
  if (output_closed) close(out[0]);

  outcome o{"", "", -1, 0};
  std::size_t written = 0;
  int to_child = in[1];
  if (input.empty()) {
    close(to_child);
    to_child = -1;
  }
  bool out_open = !output_closed, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (to_child >= 0) fds[n++] = {to_child, POLLOUT, 0};
    // The limit starts afresh with each event, so it bounds silence and not the whole run. Leaving
    // here keeps a stream marked open, which leads to the SIGKILL below.
    if (poll(fds, n, silence_limit_ms) <= 0) break;  // a child that hangs fails the test, not the run
    for (int i = 0; i < n; ++i) {
      // A hang-up sets revents as well; the read then returns 0 and marks that stream ended.
      if (!fds[i].revents) continue;
      if (fds[i].fd == to_child) {
        ssize_t w = write(to_child, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A failed write means the child takes no more input; the rest is dropped and its output
        // still collected.
        if (w < 0 || written == input.size()) {
          close(to_child);
          to_child = -1;
        }
        continue;
      }
      char buf[4096];
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      bool is_out = fds[i].fd == out[0];
      if (r > 0) {
        (is_out ? o.out : o.err).append(buf, static_cast<std::size_t>(r));
      } else {
        (is_out ? out_open : err_open) = false;
      }
    }
  }
  if (to_child >= 0) close(to_child);
  if (!output_closed) close(out[0]);
  close(err[0]);
  int ws = 0;
  if (out_open || err_open) kill(pid, SIGKILL);
  rusage usage{};
  // wait4 gives the usage of this child alone, where getrusage would mix in the children reaped
  // before it.
  wait4(pid, &ws, 0, &usage);
  o.status = status_of(ws);
  o.peak_kb = usage.ru_maxrss;
  return o;
}

}  // namespace

outcome run_with_closed(const std::string& program, const std::string& input,
                        const std::vector<int>& closed, const std::vector<std::string>& env) {
  return run_child(program, input, env, {}, false, closed);
}

outcome run_with_input_from(const std::string& program, const std::string& path,
                            const std::vector<std::string>& env) {
  // The empty input closes the pipe at once; the child reads the file instead.
  return run_child(program, "", env, {}, false, {}, path);
}

outcome run_with_long_input(const std::string& program, std::size_t count, char byte,
                            const std::string& then, const std::vector<std::string>& env) {
  char path[] = "/tmp/long-input-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {"", "mkstemp failed", -1, 0};
  const std::string piece(64 << 10, byte);
  bool written = true;
  // For a count of 100000 this writes 65536 bytes, then 34464. A short write counts as a failure
  // and ends the loop.
  for (std::size_t left = count; left > 0 && written;) {
    const std::size_t n = left < piece.size() ? left : piece.size();
    written = write(fd, piece.data(), n) == static_cast<ssize_t>(n);
    left -= n;
  }
  written = written && write(fd, then.data(), then.size()) == static_cast<ssize_t>(then.size());
  close(fd);
  outcome o = written ? run_with_input_from(program, path, env) : outcome{"", "write failed", -1, 0};
  // The run has returned, so the child no longer needs the name.
  unlink(path);
  return o;
}

outcome run(const std::string& program, const std::string& input,
            const std::vector<std::string>& env, const std::vector<std::string>& args) {
  return run_child(program, input, env, args, false);
}

outcome run_with_output_closed(const std::string& program, const std::string& input,
                               const std::vector<std::string>& env) {
  return run_child(program, input, env, {}, true);
}

}  // namespace harness
