// The programs' command line, taken as Linux programs take it (getopt_long): the usual --help
// (-h) and --version, options that take a value (plomet's --png FILE), switches (plomet's
// --terminal, -t), "--" to end the options. The programs take no other arguments.
#pragma once

#include <span>
#include <string>

namespace console {

/// An option with a value, given as "--name VALUE" or "--name=VALUE" (or a prefix of the name
/// that no other option has, as getopt_long allows).
struct value_option {
  const char* name;        // with its dashes: "--png"
  const char* value_name;  // what the value is, for messages: "FILE"
  const char** value;      // receives the value; left as it is when the option is not given
};

/// A switch, given as "--name" (or a prefix of it, as above) or as its letter, "-l", alone or in
/// a group of letters ("-th").
struct switch_option {
  const char* name;  // with its dashes: "--terminal"
  char letter;       // 't' for "-t"; 0 for none
  bool* set;         // becomes true when the switch is given; left as it is otherwise
};

struct command {
  enum action { run, help, version, unexpected, missing_value };
  action what;
  std::string argument;  // unexpected: the argument not understood; missing_value: the option
  const value_option* option = nullptr;  // missing_value: the option, one of those given
};

/// What the arguments ask for. --help (or -h) and --version win over everything else on the
/// command line, the first of them that is given; then the first argument that is wrong: an
/// option the program does not take, an option without its value (or with an empty one), an
/// argument that is not an option (none is taken, after "--" either); then a run, after the
/// values of the options given have been stored (the last of a repeated option counts) and the
/// switches given set. A switch with a value ("--terminal=1") is an unexpected argument.
/// Reads argv as getopt_long does, and leaves getopt's state reset.
command parse_command_line(int argc, char** argv, std::span<const value_option> options = {},
                           std::span<const switch_option> switches = {});

struct program_info {
  const char* name;
  const char* version;
  const char* usage;  // the text of --help, several lines
  std::span<const value_option> options = {};
  std::span<const switch_option> switches = {};
};

/// First thing in main: takes charge of the process (process.h) and answers the command line:
/// --help and --version with their text on standard output and status ok; a wrong argument
/// with a one-line error and "Try 'NAME --help' for more information." on standard error, and
/// status bad_input. Returns when there is a run to do, the options' values stored.
void start_program(int argc, char** argv, const program_info& info);

}  // namespace console
