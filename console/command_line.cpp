#include "command_line.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text.h"

namespace console {

void handle_command_line(int argc, char** argv, const program_info& info) {
  set_program_name(info.name);
  // A reader that goes away makes writes fail with EPIPE, which flush_output reports.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc <= 1) return;
  const char* a = argv[1];
  if (argc == 2 && std::strcmp(a, "--help") == 0) {
    std::fputs(info.usage, stdout);
    flush_output();
    std::exit(0);
  }
  if (argc == 2 && std::strcmp(a, "--version") == 0) {
    std::printf("%s %s\n", info.name, info.version);
    flush_output();
    std::exit(0);
  }
  std::fprintf(stderr, "%s: unexpected argument '%s' (the program takes none)\n", info.name, a);
  std::fputs(info.usage, stderr);
  std::exit(2);
}

void fail_on_input(const char* what, const char* problem) {
  flush_output();
  std::fprintf(stderr, "%s: %s: %s\n", program_name(), what, problem);
  std::exit(2);
}

}  // namespace console
