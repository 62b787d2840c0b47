// Something at a Wayland socket that is not a working compositor, for tests of how a client
// copes: it accepts and closes at once, accepts and says nothing, sends bytes that are not the
// protocol, or speaks the protocol and ends the connection for an error as soon as the client
// binds wl_compositor. It runs in a child process of its own, in a private folder that serves
// as XDG_RUNTIME_DIR, and ends with the object.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace harness {

class fake_compositor {
 public:
  enum class kind {
    closes,    ///< accepts each connection and closes it at once
    silent,    ///< accepts and never says anything
    text,      ///< sends lines of text, whose first bytes read as the header of a huge message
    malformed, ///< sends one header of a message shorter than any header can be
    refuses,   ///< a libwayland server whose wl_compositor ends the connection with error 7
  };

  /// The text of the protocol error that `refuses` sends.
  static constexpr const char* refusal = "this compositor makes no surfaces";

  explicit fake_compositor(kind k);
  ~fake_compositor();
  fake_compositor(const fake_compositor&) = delete;
  fake_compositor& operator=(const fake_compositor&) = delete;

  bool ok() const { return pid_ > 0; }
  /// WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a client of it.
  std::vector<std::string> client_environment() const;

 private:
  pid_t pid_ = -1;
  std::string dir_;
};

}  // namespace harness
