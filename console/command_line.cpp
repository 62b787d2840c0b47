#include "command_line.h"

#include <cstring>

namespace console {

command parse_command_line(int argc, char** argv) {
  if (argc <= 1) return {command::run, {}};
  const char* a = argv[1];
  if (argc == 2 && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)) return {command::help, {}};
  if (argc == 2 && std::strcmp(a, "--version") == 0) return {command::version, {}};
  return {command::unexpected, a};
}

}  // namespace console
