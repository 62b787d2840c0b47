// The programs take no arguments, but answer the usual ones of a Linux command.
#pragma once

namespace console {

struct program_info {
  const char* name;
  const char* version;
  const char* usage;  // the text of --help, several lines
};

/// Handles --help and --version (text on standard output, exit status 0) and rejects any
/// other argument (a one-line error and the usage on standard error, exit status 2).
/// Returns only when there are no arguments.
void handle_command_line(int argc, char** argv, const program_info& info);

/// Reports unusable input on standard error ("NAME: WHAT: PROBLEM", the name given to
/// handle_command_line) and ends with status 2.
[[noreturn]] void fail_on_input(const char* what, const char* problem);

}  // namespace console
