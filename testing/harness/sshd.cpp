#include "sshd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pty.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.h"

namespace harness {
namespace {

// Binds a socket to `port` on the loopback (0: any the kernel picks) and lets it go again: the
// port it had, or 0 when the port was taken.
int try_port(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t n = sizeof a;
  int got = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    got = ntohs(a.sin_port);
  close(s);
  return got;
}

// A port that was free a moment ago on the loopback.
int free_port() { return try_port(0); }

// The display number sshd starts from when it looks for a free one to forward (X11DisplayOffset,
// 10 by default; it tries each number from there up to 999, the display's port 6000 + the
// number). It binds the port with SO_REUSEADDR and listens on it a moment later, and the kernel
// lets two such sockets bind one port so long as neither listens yet: two servers that look at
// the same moment from the same number both bind it, and the one that listens second refuses
// its client's forwarding ("X11 forwarding request failed"). Each test server starts from a
// number of its own, drawn at random from those whose port is free now.
int display_offset() {
  std::random_device seed;
  std::uniform_int_distribution<int> number(10, 989);
  for (int attempt = 0; attempt < 100; ++attempt)
    if (const int n = number(seed); try_port(6000 + n) != 0) return n;
  return 10;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* user_name() {
  const passwd* pw = getpwuid(getuid());
  return pw ? pw->pw_name : "root";
}

// sshd hands a session's terminal to the user and the group "tty", with chown where the
// terminal is not so already, and gives up on the terminal when chown fails. Only root may
// give a file to a group it is not in, so an sshd run by a user fails wherever a new terminal
// is not of that group from the start: where /dev/pts is mounted without gid=5, as in
// containers and chroots. True when that is so here.
bool terminal_needs_chown() {
  if (getuid() == 0) return false;
  const group* tty = getgrnam("tty");
  if (!tty) return false;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  struct stat st{};
  const bool other_group = fstat(slave, &st) == 0 && st.st_gid != tty->gr_gid;
  close(slave);
  close(master);
  return other_group;
}

// /etc/group without the group "tty": with it, sshd leaves a terminal in the group it was
// made with, its owner the user as it must be. The path of the copy in `dir`.
std::string groups_without_tty(const std::string& dir) {
  std::ifstream in("/etc/group");
  const std::string path = dir + "/group";
  std::ofstream out(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("tty:", 0) != 0) out << line << "\n";
  return path;
}

bool write_file(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// In the child that becomes sshd: a user namespace of its own, in which the user is itself
// (the same ids inside and out), and a mount namespace in which `groups` is /etc/group. Nothing
// outside the process sees either. Says on standard error (sshd's log) what failed.
void use_group_file(const std::string& groups, const std::string& uid_map, const std::string& gid_map) {
  const char* failed = nullptr;
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) failed = "unshare";
  else if (!write_file("/proc/self/setgroups", "deny")) failed = "setgroups";
  else if (!write_file("/proc/self/uid_map", uid_map) || !write_file("/proc/self/gid_map", gid_map)) failed = "id maps";
  else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) failed = "private mounts";
  else if (mount(groups.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0) failed = "bind mount";
  if (failed) std::fprintf(stderr, "test harness: no private group file for sshd (%s: %s)\n", failed, std::strerror(errno));
}

// In the child that becomes sshd run by root: a mount namespace of its own, in which /run and
// /var/log are empty folders of its own. There sshd has the folder it separates its privileges
// into (/run/sshd, which a machine that never started the ssh service lacks) and writes its
// login records (utmp, wtmp, lastlog) where nothing outside the process sees them. Says on
// standard error (sshd's log) what failed.
void use_private_run_and_log() {
  const char* failed = nullptr;
  if (unshare(CLONE_NEWNS) != 0) failed = "unshare";
  else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) failed = "private mounts";
  else if (mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=755") != 0) failed = "/run";
  else if (mkdir("/run/sshd", 0755) != 0) failed = "/run/sshd";
  else if (mount("tmpfs", "/var/log", "tmpfs", MS_NOSUID | MS_NODEV, "mode=755") != 0) failed = "/var/log";
  if (failed) std::fprintf(stderr, "test harness: no private /run and /var/log for sshd (%s: %s)\n", failed, std::strerror(errno));
}

}  // namespace

sshd::sshd(std::vector<std::string> run_under) : run_under_(std::move(run_under)) {
  char dir[] = "/tmp/sshd-test-XXXXXX";
  if (!mkdtemp(dir)) return;
  dir_ = dir;
  for (const char* key : {"host_key", "user_key"}) {
    const outcome made = run("/usr/bin/ssh-keygen", "", {},
                             {"-q", "-t", "ed25519", "-N", "", "-C", key, "-f", dir_ + "/" + key});
    if (made.status != 0) return;
  }
  std::filesystem::copy_file(dir_ + "/user_key.pub", dir_ + "/authorized_keys");
  if (terminal_needs_chown()) groups_ = groups_without_tty(dir_);
  for (int attempt = 0; attempt < 10 && !ok(); ++attempt) start(free_port());
}

bool sshd::start(int port) {
  if (port <= 0) return false;
  std::ofstream(dir_ + "/sshd_config")
      << "ListenAddress 127.0.0.1:" << port << "\n"
      << "HostKey " << dir_ << "/host_key\n"
      << "AuthorizedKeysFile " << dir_ << "/authorized_keys\n"
      << "PidFile none\n"
      << "UsePAM no\n"
      << "StrictModes no\n"
      << "PermitRootLogin prohibit-password\n"
      << "PasswordAuthentication no\n"
      << "KbdInteractiveAuthentication no\n"
      << "X11Forwarding yes\n"
      << "X11UseLocalhost yes\n"
      << "X11DisplayOffset " << display_offset() << "\n"
      << "XAuthLocation /usr/bin/xauth\n"
      // The cookie of the forwarded display, in a file of this server's own.
      << "SetEnv XAUTHORITY=" << dir_ << "/xauthority\n"
      << "PrintMotd no\n"
      << "PrintLastLog no\n";
  std::ofstream(dir_ + "/known_hosts") << "[127.0.0.1]:" << port << " " << read_file(dir_ + "/host_key.pub");
  const std::string log = dir_ + "/sshd.log";
  const std::string uid_map = std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1\n";
  const std::string gid_map = std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1\n";
  pid_ = fork();
  if (pid_ == 0) {
    // A process group of its own, which the destructor ends as a whole: sshd and what runs it.
    setpgid(0, 0);
    const int devnull = open("/dev/null", O_RDWR);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(devnull, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (getuid() == 0) use_private_run_and_log();
    if (!groups_.empty()) use_group_file(groups_, uid_map, gid_map);
    std::vector<std::string> command = run_under_;
    for (const char* arg : {"/usr/sbin/sshd", "-D", "-e", "-f"}) command.emplace_back(arg);
    command.push_back(dir_ + "/sshd_config");
    std::vector<char*> argv;
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid_, pid_);  // as the child does, so that the group is there before either goes on
  for (int i = 0; i < 500; ++i) {
    if (read_file(log).find("Server listening") != std::string::npos) {
      port_ = port;
      return true;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;  // the port was taken meanwhile
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  return false;
}

sshd::~sshd() {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::string sshd::log() const { return read_file(dir_ + "/sshd.log"); }

std::vector<std::string> sshd::ssh_args(const std::string& forwarding, const std::string& command,
                                        bool terminal) const {
  return {"-F", "/dev/null", "-p", std::to_string(port_), "-i", dir_ + "/user_key",
          "-o", "IdentitiesOnly=yes", "-o", "UserKnownHostsFile=" + dir_ + "/known_hosts",
          "-o", "StrictHostKeyChecking=yes", "-o", "BatchMode=yes",
          "-o", "XAuthLocation=/usr/bin/xauth", "-o", "LogLevel=ERROR",
          terminal ? "-tt" : "-T", forwarding, std::string(user_name()) + "@127.0.0.1", command};
}

}  // namespace harness
