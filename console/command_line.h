// The programs take no arguments, but answer the usual ones of a Linux command.
#pragma once

#include <string>

namespace console {

struct command {
  enum action { run, help, version, unexpected };
  action what;
  std::string argument;  // for unexpected: the first argument that is not understood
};

/// What the arguments ask for: nothing (run), --help (or -h), --version, or something
/// unexpected.
command parse_command_line(int argc, char** argv);

}  // namespace console
