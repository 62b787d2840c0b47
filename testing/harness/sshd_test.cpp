// The test ssh servers, as the tests run them: several at once on one machine, each of which
// must forward a display to its client.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/harness/pty_session.h"
#include "testing/harness/sshd.h"
#include "testing/harness/x_server.h"

namespace {

// sshd binds a forwarded display's port and listens on it a moment later. Under strace, which
// holds each listen back for half a second, servers asked for a display at the same moment are
// all in that moment together, as they are now and then on a busy machine.
TEST(TestSshd, ServersAskedTogetherEachForwardADisplay) {
  harness::x_server x(320, 240, 24, {.cookie = true});
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  const std::vector<std::string> slow_listen = {"/usr/bin/strace", "-f", "-qq", "-I", "1", "-o", "/dev/null",
                                                "-e", "trace=listen", "-e", "inject=listen:delay_enter=500000"};
  std::vector<std::unique_ptr<harness::sshd>> servers;
  for (int i = 0; i < 3; ++i) {
    servers.push_back(std::make_unique<harness::sshd>(slow_listen));
    ASSERT_TRUE(servers.back()->ok()) << servers.back()->log();
  }
  std::vector<std::unique_ptr<harness::pty_session>> sessions;
  for (const auto& server : servers)
    sessions.push_back(std::make_unique<harness::pty_session>(
        "/usr/bin/ssh", server->ssh_args("-Y", "echo forwarded to $DISPLAY", false),
        std::vector<std::string>{"DISPLAY=" + x.name(), "XAUTHORITY=" + x.authority()}));
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    EXPECT_EQ(sessions[i]->wait_end(10000), 0) << sessions[i]->output();
    EXPECT_NE(sessions[i]->output().find("forwarded to localhost:"), std::string::npos)
        << sessions[i]->output() << "\nsshd's log:\n" << servers[i]->log();
  }
}

}  // namespace
