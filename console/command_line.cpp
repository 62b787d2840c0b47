#include "command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace console {

void handle_command_line(int argc, char** argv, const program_info& info) {
  if (argc <= 1) return;
  const char* a = argv[1];
  if (argc == 2 && std::strcmp(a, "--help") == 0) {
    std::fputs(info.usage, stdout);
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
  }
  if (argc == 2 && std::strcmp(a, "--version") == 0) {
    std::printf("%s %s\n", info.name, info.version);
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
  }
  std::fprintf(stderr, "%s: unexpected argument '%s' (the program takes none)\n", info.name, a);
  std::fputs(info.usage, stderr);
  std::exit(2);
}

void fail_on_input(const char* name, const char* what, const char* problem) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s: %s\n", name, what, problem);
  std::exit(2);
}

}  // namespace console
