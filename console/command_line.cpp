#include "command_line.h"

#include <cstring>

namespace console {
namespace {

// When argv[i] is `option`: its value, attached ("--png=FILE") or in the next argument, which
// `i` then moves past; "" when the value is missing. nullptr when argv[i] is another argument.
const char* value_of(const value_option& option, int argc, char** argv, int& i) {
  const char* a = argv[i];
  const std::size_t n = std::strlen(option.name);
  if (std::strncmp(a, option.name, n) != 0) return nullptr;
  if (a[n] == '=') return a + n + 1;
  if (a[n] != '\0') return nullptr;  // a longer name
  return i + 1 < argc ? argv[++i] : "";
}

}  // namespace

command parse_command_line(int argc, char** argv, std::span<const value_option> options) {
  if (argc <= 1) return {command::run, {}};
  const char* a = argv[1];
  if (argc == 2 && (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0)) return {command::help, {}};
  if (argc == 2 && std::strcmp(a, "--version") == 0) return {command::version, {}};
  for (int i = 1; i < argc; ++i) {
    const value_option* known = nullptr;
    const char* value = nullptr;
    for (const value_option& option : options)
      if ((value = value_of(option, argc, argv, i))) {
        known = &option;
        break;
      }
    if (!known) return {command::unexpected, argv[i]};
    if (!*value) return {command::missing_value, known->name};
    *known->value = value;
  }
  return {command::run, {}};
}

}  // namespace console
