#include "command_line.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <getopt.h>

#include "process.h"
#include "text.h"

namespace console {
namespace {

constexpr int help_option = 'h';
constexpr int version_option = 256;
constexpr int first_value_option = 257;
constexpr int first_switch = 1024;

}  // namespace

command parse_command_line(int argc, char** argv, std::span<const value_option> options,
                           std::span<const switch_option> switches) {
  std::vector<option> long_options;
  std::string letters = "-:h";
  long_options.push_back({"help", no_argument, nullptr, help_option});
  long_options.push_back({"version", no_argument, nullptr, version_option});
  for (std::size_t i = 0; i < options.size(); ++i)
    long_options.push_back({options[i].name + 2, required_argument, nullptr, first_value_option + static_cast<int>(i)});
  for (std::size_t i = 0; i < switches.size(); ++i) {
    long_options.push_back({switches[i].name + 2, no_argument, nullptr, first_switch + static_cast<int>(i)});
    if (switches[i].letter) letters += switches[i].letter;
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  // A switch's letter is reported as the switch itself.
  auto switch_of_letter = [&](int o) {
    for (std::size_t i = 0; i < switches.size(); ++i)
      if (switches[i].letter && switches[i].letter == o) return first_switch + static_cast<int>(i);
    return o;
  };

  command answer{command::run, {}};
  command wrong{command::run, {}};
  // In order ("-"): every argument that is not an option comes back as option 1, so that
  // nothing is moved about. No messages of getopt's own (":"): they would show the argument
  // raw.
  optind = 0;
  for (;;) {
    const int at = optind == 0 ? 1 : optind;
    const int o = switch_of_letter(getopt_long(argc, argv, letters.c_str(), long_options.data(), nullptr));
    if (o == -1) break;
    if (o == help_option || o == version_option) {
      if (answer.what == command::run) answer.what = o == help_option ? command::help : command::version;
      continue;
    }
    if (wrong.what != command::run) continue;
    if (o >= first_switch) {
      *switches[static_cast<std::size_t>(o - first_switch)].set = true;
    } else if (o >= first_value_option || o == ':') {
      // ':' is a value option without its value (only they need one), named by optopt.
      const bool given_value = o != ':';
      const value_option& given = options[static_cast<std::size_t>((given_value ? o : optopt) - first_value_option)];
      if (given_value && *optarg)
        *given.value = optarg;
      else
        wrong = {command::missing_value, given.name, &given};
    } else if (o == '?') {
      // An option of several letters is shown whole; a letter of a group (-hx) alone.
      const char* a = argv[at];
      wrong = {command::unexpected, std::strncmp(a, "--", 2) == 0 ? std::string(a) : std::string("-") + static_cast<char>(optopt)};
    } else {
      wrong = {command::unexpected, optarg};  // 1: not an option
    }
  }
  // What follows "--".
  if (wrong.what == command::run && optind < argc) wrong = {command::unexpected, argv[optind]};
  optind = 0;
  return answer.what != command::run ? answer : wrong;
}

void start_program(int argc, char** argv, const program_info& info) {
  take_charge(info.name);
  const command c = parse_command_line(argc, argv, info.options, info.switches);
  std::string error;
  switch (c.what) {
    case command::run:
      return;
    case command::help:
      std::fputs(info.usage, stdout);
      flush_output();
      end_program(exit_status::ok);
    case command::version:
      std::printf("%s %s\n", info.name, info.version);
      flush_output();
      end_program(exit_status::ok);
    case command::unexpected:
      error = "unexpected argument '" + from_outside(c.argument) + "'";
      if (info.options.empty() && info.switches.empty()) error += " (the program takes none)";
      break;
    case command::missing_value:
      error = std::string("option '") + c.option->name + "' needs a " + c.option->value_name;
      break;
  }
  say(error);
  std::fprintf(stderr, "Try '%s --help' for more information.\n", info.name);
  end_program(exit_status::bad_input);
}

}  // namespace console
