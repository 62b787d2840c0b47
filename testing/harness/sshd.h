// An ssh server of the test's own on the loopback, with X11 forwarding, and the ssh command
// that logs in to it: its own host key, an authorized key made for it, a port of its own, and
// nothing of the machine's ssh configuration. Run by root, it keeps its login records and its
// privilege separation folder to itself; run by a user rather than root, where sshd could not
// hand a session its terminal, it reads a group file of its own (see sshd.cpp).
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace harness {

class sshd {
 public:
  /// Makes the keys and starts sshd on 127.0.0.1 at a free port. ok() tells whether it runs.
  /// `run_under`, when given, is a command (a program with a full path and its arguments) that
  /// runs sshd, as strace does.
  explicit sshd(std::vector<std::string> run_under = {});
  ~sshd();
  sshd(const sshd&) = delete;
  sshd& operator=(const sshd&) = delete;

  bool ok() const { return port_ > 0; }
  /// What sshd said, for a test that fails.
  std::string log() const;

  /// The arguments of ssh (after the program's name) that run `command` there as this user,
  /// with X11 forwarding as `forwarding` asks ("-X" untrusted, "-Y" trusted), and with a
  /// terminal of its own there, or with ssh's standard descriptors as its own (pipes).
  std::vector<std::string> ssh_args(const std::string& forwarding, const std::string& command,
                                    bool terminal = true) const;

 private:
  bool start(int port);
  std::vector<std::string> run_under_;
  std::string dir_;
  std::string groups_;  // the group file sshd reads instead of /etc/group, or "" for none
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace harness
