#include "fake_window_manager.h"

#include <chrono>
#include <csignal>
#include <map>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {
namespace {

using clock = std::chrono::steady_clock;

struct client {
  Window frame = 0;
  int x = 0, y = 0;            // the frame's top left corner on the screen
  int width = 0, height = 0;   // the client's size
  bool framed = false;         // the frame has its size and is said
  clock::time_point due;       // when it is to be
  bool maximised = false;      // vertically, as the frame was too high for the screen
  int restored_y = 0, restored_height = 0;  // what it had before
};

class manager {
 public:
  explicit manager(Display* d) : d_(d), root_(DefaultRootWindow(d)) {}

  void start() {
    XSelectInput(d_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
    const Window check = XCreateSimpleWindow(d_, root_, -1, -1, 1, 1, 0, 0, 0);
    set_window(root_, "_NET_SUPPORTING_WM_CHECK", check);
    set_window(check, "_NET_SUPPORTING_WM_CHECK", check);
    const Atom supported[] = {atom("_NET_SUPPORTING_WM_CHECK"), atom("_NET_FRAME_EXTENTS"), atom("_NET_WM_STATE"),
                              atom("_NET_WM_STATE_MAXIMIZED_VERT")};
    XChangeProperty(d_, root_, atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 4);
    XSync(d_, False);
  }

  [[noreturn]] void run() {
    for (;;) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        handle(e);
      }
      frame_those_due();
      XFlush(d_);
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      if (poll(&p, 1, clients_.empty() ? 100 : 2) > 0 && (p.revents & (POLLHUP | POLLERR))) _exit(0);
    }
  }

 private:
  Atom atom(const char* name) { return XInternAtom(d_, name, False); }
  void set_window(Window on, const char* name, Window value) {
    XChangeProperty(d_, on, atom(name), XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
  }

  void handle(const XEvent& e) {
    switch (e.type) {
      case MapRequest: map(e.xmaprequest.window); break;
      case ConfigureRequest: configure(e.xconfigurerequest); break;
      case DestroyNotify: forget(e.xdestroywindow.window); break;
      case ClientMessage: state_asked(e.xclient); break;
      default: break;
    }
  }

  // Into a frame window of 1 x 1 at the window's place, both mapped; the frame's size later.
  void map(Window w) {
    if (clients_.count(w)) {
      XMapWindow(d_, w);
      return;
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, w, &a)) return;
    client c{0, a.x, a.y, a.width, a.height, false, clock::now() + std::chrono::milliseconds(fake_window_manager::late_ms)};
    c.frame = XCreateSimpleWindow(d_, root_, c.x, c.y, 1, 1, 0, 0, 0x808080);
    XSelectInput(d_, c.frame, SubstructureRedirectMask);
    XAddToSaveSet(d_, w);
    XReparentWindow(d_, w, c.frame, 0, 0);
    XMapWindow(d_, w);
    XMapWindow(d_, c.frame);
    clients_[w] = c;
  }

  void frame_those_due() {
    for (auto& [w, c] : clients_) {
      if (c.framed || clock::now() < c.due) continue;
      c.framed = true;
      const long extents[4] = {0, 0, fake_window_manager::title, 0};
      XChangeProperty(d_, w, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(extents), 4);
      // A frame higher than the screen: the window maximised vertically, to fit.
      const int screen_height = DisplayHeight(d_, DefaultScreen(d_));
      if (c.height + fake_window_manager::title > screen_height) {
        c.maximised = true;
        c.restored_y = c.y;
        c.restored_height = c.height;
        c.y = 0;
        c.height = screen_height - fake_window_manager::title;
        const Atom state = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        XChangeProperty(d_, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&state), 1);
      }
      place(w, c);
    }
  }

  // The frame where it is to be, and the client in it, as their sizes now are.
  void place(Window w, const client& c) {
    const int title = fake_window_manager::title, top = c.framed ? title : 0;
    XMoveResizeWindow(d_, c.frame, c.x, c.y, c.framed ? c.width : 1, c.framed ? c.height + title : 1);
    XMoveResizeWindow(d_, w, 0, top, c.width, c.height);
    // What the client is told: where it is on the screen.
    XEvent n{};
    n.xconfigure.type = ConfigureNotify;
    n.xconfigure.event = w;
    n.xconfigure.window = w;
    n.xconfigure.x = c.x;
    n.xconfigure.y = c.y + top;
    n.xconfigure.width = c.width;
    n.xconfigure.height = c.height;
    XSendEvent(d_, w, False, StructureNotifyMask, &n);
  }

  void configure(const XConfigureRequestEvent& r) {
    const auto managed = clients_.find(r.window);
    if (managed == clients_.end()) {
      XWindowChanges changes{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
      XConfigureWindow(d_, r.window, static_cast<unsigned>(r.value_mask), &changes);
      return;
    }
    client& c = managed->second;
    if (r.value_mask & CWX) c.x = r.x;
    if (r.value_mask & CWWidth) c.width = r.width;
    // A window maximised vertically keeps its place and height.
    if ((r.value_mask & CWY) && !c.maximised) c.y = r.y;
    if ((r.value_mask & CWHeight) && !c.maximised) c.height = r.height;
    place(r.window, c);
  }

  // Out of the vertical maximised state, where asked (removed or toggled): back to the place
  // and height it had before.
  void state_asked(const XClientMessageEvent& m) {
    const auto managed = clients_.find(m.window);
    if (managed == clients_.end() || m.message_type != atom("_NET_WM_STATE") || m.data.l[0] == 1) return;
    const Atom vertical = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    client& c = managed->second;
    if (!c.maximised || (static_cast<Atom>(m.data.l[1]) != vertical && static_cast<Atom>(m.data.l[2]) != vertical))
      return;
    c.maximised = false;
    c.y = c.restored_y;
    c.height = c.restored_height;
    XDeleteProperty(d_, m.window, atom("_NET_WM_STATE"));
    place(m.window, c);
  }

  void forget(Window w) {
    const auto managed = clients_.find(w);
    if (managed == clients_.end()) return;
    XDestroyWindow(d_, managed->second.frame);
    clients_.erase(managed);
  }

  Display* d_;
  Window root_;
  std::map<Window, client> clients_;
};

}  // namespace

fake_window_manager::fake_window_manager(x_server& x) {
  pid_ = fork();
  if (pid_ == 0) {
    Display* d = XOpenDisplay(x.name().c_str());
    if (!d) _exit(1);
    // A window may go while it is managed: what is asked about it then fails, and that is all.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    manager m(d);
    m.start();
    m.run();
  }
  for (int i = 0; i < 500 && pid_ > 0 && !ready_; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    ready_ = x.has_window_manager();
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

fake_window_manager::~fake_window_manager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

}  // namespace harness
