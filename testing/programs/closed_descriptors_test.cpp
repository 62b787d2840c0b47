// Both programs started with a standard descriptor closed (`<&-`, `>&-`, `2>&-`) or with an
// output nobody reads: each ends at once with its usual message and status, whether plomet has
// no window (SDL's dummy driver) or a real one on a private X server, whose connection would
// otherwise take the closed descriptor's number.
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "testing/harness/process.h"
#include "testing/harness/x_server.h"

namespace {

enum class display { none, dummy, x_server };

struct program {
  const char* name;
  const char* path;
  display shown_on;
};

void PrintTo(const program& p, std::ostream* os) { *os << p.name; }

const program programs[] = {
    {"quindle", QUINDLE, display::none},
    {"plometWithoutAWindow", PLOMET, display::dummy},
    {"plometWithAWindow", PLOMET, display::x_server},
};

struct closing {
  const char* name;
  std::vector<int> closed;  // descriptors closed at the start; none: the output's reader left
  const char* input;
  int status;
  const char* message;  // what standard error says after "NAME: ", or "": nothing at all
};

void PrintTo(const closing& c, std::ostream* os) { *os << c.name; }

const closing closings[] = {
    {"OutputsReaderGone", {}, "1.3 2.7\n1234567", 3, ""},  // as `| head` leaves it: quietly
    {"OutputClosed", {1}, "1.3 2.7\n1234567", 3, "cannot write the output: Bad file descriptor"},
    {"InputClosed", {0}, "", 2, "x: no number was given (end of input)"},
    {"ErrorClosed", {2}, "1,5 2\n", 2, ""},
};

class ClosedDescriptor : public testing::TestWithParam<std::tuple<program, closing>> {};

TEST_P(ClosedDescriptor, EndsAtOnceWithTheUsualStatus) {
  const auto& [p, c] = GetParam();
  std::vector<std::string> env = {"LC_ALL=C"};
  std::unique_ptr<harness::x_server> x;
  if (p.shown_on == display::dummy) env.push_back("SDL_VIDEODRIVER=dummy");
  if (p.shown_on == display::x_server) {
    x = std::make_unique<harness::x_server>(1024, 768);
    ASSERT_TRUE(x->ok()) << "Xvfb did not start";
    // Leak checking off in the sanitizer build, as for every run on a real display: the
    // display libraries leave allocations behind at exit.
    env.insert(env.end(), {"DISPLAY=" + x->name(), "SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=",
                           "ASAN_OPTIONS=detect_leaks=0"});
  }
  const harness::outcome o = c.closed.empty()
                                 ? harness::run_with_output_closed(p.path, c.input, env)
                                 : harness::run_with_closed(p.path, c.input, c.closed, env);
  EXPECT_EQ(o.status, c.status) << o.err;
  const std::string name = std::string(p.path).substr(std::string(p.path).rfind('/') + 1);
  if (*c.message)
    EXPECT_NE(o.err.find(name + ": " + c.message + "\n"), std::string::npos) << o.err;
  else
    EXPECT_EQ(o.err, "");
  // Nothing of the report was computed, nor written anywhere else.
  EXPECT_EQ(o.out.find("Ytochn"), std::string::npos) << o.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedDescriptor,
                         testing::Combine(testing::ValuesIn(programs), testing::ValuesIn(closings)),
                         [](const auto& c) {
                           return std::string(std::get<0>(c.param).name) + std::get<1>(c.param).name;
                         });

}  // namespace
