// The programs' command line: the usual --help and --version of a Linux command, and options
// that take a value (plomet's --png FILE).
#pragma once

#include <span>
#include <string>

namespace console {

/// An option with a value, given as "--name VALUE" or "--name=VALUE".
struct value_option {
  const char* name;        // with its dashes: "--png"
  const char* value_name;  // what the value is, for messages: "FILE"
  const char** value;      // receives the value; left as it is when the option is not given
};

struct command {
  enum action { run, help, version, unexpected, missing_value };
  action what;
  std::string argument;  // unexpected: the argument not understood; missing_value: the option
};

/// What the arguments ask for: --help (or -h) or --version alone; a run, after the values of
/// the options given have been stored (the last of a repeated option counts); or something
/// unexpected: an argument that is not an option, or an option without its value.
command parse_command_line(int argc, char** argv, std::span<const value_option> options = {});

}  // namespace console
