/*
 * Runs an Xvfb server of its own as a child process and plays the person in front of it. The
 * constructor starts the server and opens the one connection that the other methods share; the
 * destructor closes it and ends the child. Windows are found by title, and keys and pointer moves
 * are then faked through XTest. Colours are read back as 0xRRGGBB. Most methods use the connection
 * unchecked, so a caller must first know that the server came up.
 */
#include "x_server.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

x_server::x_server(int width, int height, int depth) {
  // Servers started at the same time may race for the same free display; the loser exits,
  // and is started again.
  for (int attempt = 0; attempt < 10 && !display_; ++attempt) {
    // Reaps the child of a failed attempt first, since start() overwrites pid_.
    kill_server();
    start(width, height, depth);
  }
}

// Xvfb picks a free display itself and writes its number to the pipe once it is ready. On failure
// display_ stays null, which makes the constructor try again.
void x_server::start(int width, int height, int depth) {
  name_.clear();
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string fd = std::to_string(fds[1]);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    // Reached only when Xvfb could not be executed; the exit closes the pipe's write end.
    _exit(127);
  }
  ::close(fds[1]);
  // With the parent's copy of the write end closed, a child that dies gives end of input at once
  // instead of a wait of the full 10 seconds. The name then stays empty.
  char number[32] = {};
  pollfd p{fds[0], POLLIN, 0};
  if (poll(&p, 1, 10000) > 0) {
    ssize_t n = read(fds[0], number, sizeof number - 1);
    // Cut at the line feed: "99\n" becomes ":99".
    if (n > 0) name_ = ":" + std::string(number, std::strcspn(number, "\n"));
  }
  ::close(fds[0]);
  if (!name_.empty()) display_ = XOpenDisplay(name_.c_str());
}

x_server::~x_server() { kill_server(); }

// May be called repeatedly. The connection is closed before the server is killed, because Xlib by
// default exits the whole process when it finds its connection broken.
void x_server::kill_server() {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  // Also covers a failed fork: kill() with -1 would signal every process it may.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

namespace {

// The window's title: the UTF-8 one of current window managers, else the classic one.
std::string title_of(Display* d, Window w) {
  std::string title;
  XTextProperty text{};
  if (XGetTextProperty(d, w, &text, XInternAtom(d, "_NET_WM_NAME", False)) && text.value) {
    title.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// Depth first, each window before its children, because a window manager may put a client's window
// inside a frame. The parent itself is not compared; 0 when nothing matches.
Window find_in(Display* d, Window parent, const std::string& title) {
  Window root, up, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    if (title_of(d, children[i]) == title) found = children[i];
    if (!found) found = find_in(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

Window x_server::find(const std::string& title) {
  return display_ ? find_in(display_, DefaultRootWindow(display_), title) : 0;
}

bool x_server::is_viewable(Window w) {
  XWindowAttributes a;
  return display_ && XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
}

std::string x_server::title(Window w) { return display_ ? title_of(display_, w) : ""; }

// The window must be viewable, or the server answers with a BadMatch error.
void x_server::focus(Window w) {
  XSetInputFocus(display_, w, RevertToParent, CurrentTime);
  XSync(display_, False);
}

void x_server::press_key(Window w, const char* keysym) {
  focus(w);
  KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
  XTestFakeKeyEvent(display_, code, True, 0);
  // The delay, in milliseconds, comes before the event, so the key is held for 20 ms.
  XTestFakeKeyEvent(display_, code, False, 20);
  XSync(display_, False);
  // As fast as a quick typist, no faster: a release and the next press in the same few
  // milliseconds is what auto-repeat looks like.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void x_server::press_chord(Window w, const std::vector<std::string>& keysyms) {
  focus(w);
  std::vector<KeyCode> codes;
  for (const std::string& k : keysyms) codes.push_back(XKeysymToKeycode(display_, XStringToKeysym(k.c_str())));
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, 10);
  // Released in reverse, so that the modifiers are still down when the last key goes up: Super_L,
  // Shift_L, K ends K, Shift_L, Super_L.
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display_, *code, False, 10);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// The gap precedes each press and each release: three keys at 10 ms take about 60 ms. The server
// holds back this client's later requests during a delay, so XSync returns after the last release.
void x_server::type_keys(Window w, const std::vector<std::string>& keysyms, int gap_ms) {
  XSetInputFocus(display_, w, RevertToParent, CurrentTime);
  for (const std::string& k : keysyms) {
    KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(k.c_str()));
    XTestFakeKeyEvent(display_, code, True, static_cast<unsigned long>(gap_ms));
    XTestFakeKeyEvent(display_, code, False, static_cast<unsigned long>(gap_ms));
  }
  XSync(display_, False);
}

void x_server::move_pointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
  XSync(display_, False);
}

// In screen coordinates. The pointer moves first, as a button press goes to whatever is under it.
void x_server::click(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
  XTestFakeButtonEvent(display_, 1, True, 20);
  XTestFakeButtonEvent(display_, 1, False, 20);
  XSync(display_, False);
}

// Asks as a window manager does for its close button; the client decides what follows, and nothing
// is destroyed here.
void x_server::close(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, w, False, NoEventMask, &e);
  XSync(display_, False);
}

void x_server::resize(Window w, int width, int height) {
  // At the top left, so that all of it stays on the screen and can be looked at.
  XMoveResizeWindow(display_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

std::pair<int, int> x_server::size(Window w) {
  XWindowAttributes a{};
  if (!display_ || !XGetWindowAttributes(display_, w, &a)) return {0, 0};
  return {a.width, a.height};
}

void x_server::cover(Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display_, w, &a)) return;
  Window root = DefaultRootWindow(display_), child = 0;
  int x = 0, y = 0;
  // The attributes give a position relative to the parent, but the cover is a child of the root.
  XTranslateCoordinates(display_, w, root, 0, 0, &x, &y, &child);
  XSetWindowAttributes over{};
  // Keeps a window manager from framing or moving the cover.
  over.override_redirect = True;
  over.background_pixel = WhitePixel(display_, DefaultScreen(display_));
  Window cover = XCreateWindow(display_, root, x, y, static_cast<unsigned>(a.width),
                               static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &over);
  XMapRaised(display_, cover);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XDestroyWindow(display_, cover);
  XSync(display_, False);
}

std::uint32_t x_server::pixel(Window w, int x, int y) {
  XImage* image = XGetImage(display_, w, x, y, 1, 1, AllPlanes, ZPixmap);
  // No colour can equal this, as real ones are masked to 24 bits.
  if (!image) return 0xFFFFFFFF;
  std::uint32_t p = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return p;
}

// Row by row, so (3, 2) in a width of 640 is at index 1283. Window 0 means the whole screen's
// root; the result is empty when the image cannot be had.
std::vector<std::uint32_t> x_server::pixels(Window w, int x, int y, int width, int height) {
  if (!w) w = DefaultRootWindow(display_);
  XImage* image = XGetImage(display_, w, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<std::uint32_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px)
      rgb.push_back(static_cast<std::uint32_t>(XGetPixel(image, px, py)) & 0xFFFFFF);
  XDestroyImage(image);
  return rgb;
}

}  // namespace harness
