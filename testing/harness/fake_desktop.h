// The compositor of fake_compositor's `desktop` kind, in the child process that serves it: a
// Wayland compositor that speaks just enough of the protocol for a window and the title bar
// that libdecor draws round it, and tells how it went in a file.
#pragma once

#include <string>

namespace harness {

/// Serves the clients that connect at `listening`, writing what became of their toplevels to
/// `report` (as fake_compositor::toplevels reads it) each time it changes. Never returns.
[[noreturn]] void serve_desktop(int listening, const std::string& report);

}  // namespace harness
