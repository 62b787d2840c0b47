/*
 * Plays a chosen kind of misbehaving or minimal Wayland server for a client under test. The
 * constructor makes a private folder, listens on a socket in it and forks; the child stays in
 * serve until the destructor kills it. Parent and child share only that folder, through which the
 * desktop kind's report comes back to toplevels().
 */
#include "fake_compositor.h"

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wayland-server.h>

#include "fake_desktop.h"

namespace harness {
namespace {

constexpr const char* socket_name = "wayland-fake";

void refuse(wl_client* client, void*, std::uint32_t version, std::uint32_t id) {
  wl_resource* r = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
  // Posting an error is fatal to the connection in libwayland, so the client is cut off by its
  // first bind.
  if (r) wl_resource_post_error(r, 7, "%s", fake_compositor::refusal);
}

// The child's work, on the listening socket; never returns.
[[noreturn]] void serve(fake_compositor::kind k, int listening, const std::string& dir) {
  using kind = fake_compositor::kind;
  if (k == kind::desktop) serve_desktop(listening, dir + "/toplevels");
  if (k == kind::refuses) {
    wl_log_set_handler_server([](const char*, va_list) {});  // "error in client communication"
    wl_display* d = wl_display_create();
    wl_global_create(d, &wl_compositor_interface, 4, nullptr, refuse);
    if (wl_display_add_socket_fd(d, listening) != 0) _exit(1);
    wl_display_run(d);
    _exit(0);
  }
  std::vector<int> open;
  for (;;) {
    const int c = accept(listening, nullptr, nullptr);
    if (c < 0) continue;
    if (k == kind::closes) {
      close(c);
      continue;
    }
    // Nothing closes these descriptors, so the connections last as long as the child.
    open.push_back(c);
    if (k == kind::text) {
      const char line[] = "this is not the Wayland protocol\n";
      // Without MSG_NOSIGNAL, a client that has already hung up would end the child by SIGPIPE.
      for (int i = 0; i < 64; ++i) send(c, line, sizeof line - 1, MSG_NOSIGNAL);
    } else if (k == kind::malformed) {
      // Object 1, opcode 0, a size of 4: less than the header itself.
      const unsigned char header[8] = {1, 0, 0, 0, 0, 0, 4, 0};
      send(c, header, sizeof header, MSG_NOSIGNAL);
    }
  }
}

}  // namespace

fake_compositor::fake_compositor(kind k) {
  char dir[] = "/tmp/fake-compositor-XXXXXX";
  // A failure here leaves dir_ empty and pid_ at -1, so ok() is false and the destructor does
  // nothing.
  if (!mkdtemp(dir)) return;
  dir_ = dir;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string path = dir_ + "/" + socket_name;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listening < 0) return;
  // Listening before the child starts: a client connects at once.
  if (bind(listening, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listening, 8) != 0) {
    close(listening);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) serve(k, listening, dir_);
  // The child has its own copy; once it dies, no process is left listening.
  close(listening);
}

fake_compositor::~fake_compositor() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Reaped before the folder goes, so the child cannot still be writing there.
    waitpid(pid_, nullptr, 0);
  }
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

std::vector<std::string> fake_compositor::toplevels() const {
  std::vector<std::string> lines;
  std::ifstream in(dir_ + "/toplevels");
  // A report that cannot be opened gives an empty list.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> fake_compositor::client_environment() const {
  return {std::string("WAYLAND_DISPLAY=") + socket_name, "XDG_RUNTIME_DIR=" + dir_};
}

}  // namespace harness
