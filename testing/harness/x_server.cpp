#include "x_server.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.h"

namespace harness {

x_server::x_server(int width, int height, int depth) : x_server(width, height, depth, options{}) {}

namespace {

// An authority file with one cookie for every display (family and number left open), and
// Xlib told to show it; the path of the file.
std::string make_cookie() {
  unsigned char cookie[16];
  std::ifstream("/dev/urandom", std::ios::binary).read(reinterpret_cast<char*>(cookie), sizeof cookie);
  std::string entry;
  auto field = [&entry](const void* data, std::size_t n) {
    entry += static_cast<char>(n >> 8);
    entry += static_cast<char>(n & 0xFF);
    entry.append(static_cast<const char*>(data), n);
  };
  entry += "\xff\xff";  // FamilyWild
  field("", 0);         // any address
  field("", 0);         // any display number
  field("MIT-MAGIC-COOKIE-1", 18);
  field(cookie, sizeof cookie);
  char path[] = "/tmp/x-server-cookie-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  const bool written = write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  ::close(fd);
  if (!written) return "";
  XSetAuthorization(const_cast<char*>("MIT-MAGIC-COOKIE-1"), 18, reinterpret_cast<char*>(cookie), sizeof cookie);
  return path;
}

}  // namespace

x_server::x_server(int width, int height, int depth, options o) {
  // A server that loses the race below may accept the connection and close it; writing to it
  // must fail the attempt (Xlib then gives no display, and the server is started again), not
  // end the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  if (o.cookie && (authority_ = make_cookie()).empty()) return;
  // Servers started at the same time may race for the same free display; the loser exits,
  // and is started again.
  for (int attempt = 0; attempt < 10 && !display_; ++attempt) {
    kill_server();
    start(width, height, depth, o);
  }
}

namespace {

// Starts an X server with `args` (after "-displayfd FD"), with DISPLAY set to `host` where it
// shows its screen in a window of another server; its display's name (":N") in `name`, or ""
// when it did not come up within 10 seconds. Its process, or -1.
pid_t launch(std::vector<std::string> args, const std::string& host, std::string& name) {
  name.clear();
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    if (!host.empty()) setenv("DISPLAY", host.c_str(), 1);
    args.insert(args.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ::close(fds[1]);
  // The server writes its number and the line's end in two writes, and dies of a failed
  // write if its reader has gone in between: the whole line is read before the pipe is closed.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (pid > 0 && line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[32];
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    line.append(chunk, static_cast<std::size_t>(n));
  }
  if (const std::size_t end = line.find('\n'); end != std::string::npos && end > 0) name = ":" + line.substr(0, end);
  ::close(fds[0]);
  return pid;
}

}  // namespace

void x_server::start(int width, int height, int depth, options o) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string screen = size + "x" + std::to_string(depth);
  std::vector<std::string> args = {"Xvfb", "-nolisten", "tcp"};
  std::string host;
  if (o.resizable) {
    // Xephyr's screen, in a window of an Xvfb of its size.
    args.insert(args.end(), {"-screen", "0", screen});
    host_pid_ = launch(args, "", host);
    host_name_ = host;
    if (host.empty()) return;
    args = {"Xephyr", "-nolisten", "tcp", "-resizeable", "-screen", size};
  } else {
    for (int i = 0; i < o.screens; ++i) args.insert(args.end(), {"-screen", std::to_string(i), screen});
  }
  if (!authority_.empty()) args.insert(args.end(), {"-auth", authority_});
  if (!o.shared_memory) args.insert(args.end(), {"-extension", "MIT-SHM"});
  pid_ = launch(args, host, name_);
  // A request about a window that is gone, or a picture of a window partly off the screen,
  // fails: the call says so, and the test goes on.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  if (!name_.empty()) display_ = XOpenDisplay(name_.c_str());
}

x_server::~x_server() {
  kill_server();
  if (!authority_.empty()) unlink(authority_.c_str());
}

bool x_server::maps_shared_memory() const {
  // A System V segment shows in the maps as /SYSV followed by its key.
  std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/SYSV") != std::string::npos) return true;
  return false;
}

void x_server::stop_server() {
  if (pid_ > 0 && kill(pid_, SIGSTOP) == 0) stopped_ = true;
}

void x_server::resume_server() {
  if (stopped_) kill(pid_, SIGCONT);
  stopped_ = false;
}

namespace {

// Kills the server of display `name` (":N") at once, as a crash ends it. A killed server
// leaves its socket in /tmp/.X11-unix, so the socket is removed first, while the server still
// holds the number (its lock file, naming a process that is then gone, the next server to
// take the number replaces). A server asked to end instead (SIGTERM) takes new connections
// for a moment while it shuts down, and a client that looks then would not see it gone.
void crash(pid_t& pid, const std::string& name) {
  if (pid <= 0) return;
  if (name.size() > 1 && name[0] == ':') unlink(("/tmp/.X11-unix/X" + name.substr(1)).c_str());
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

void x_server::kill_server() {
  resume_server();  // closing the connection waits for the server's answer
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  crash(pid_, name_);
  crash(host_pid_, host_name_);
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

Window x_server::find(const std::string& title, int screen) {
  return display_ && screen < ScreenCount(display_) ? find_in(display_, RootWindow(display_, screen), title) : 0;
}

bool x_server::is_viewable(Window w) {
  XWindowAttributes a;
  return display_ && XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
}

std::string x_server::title(Window w) { return display_ ? title_of(display_, w) : ""; }

namespace {

// The key that gives `keysym`. A keysym that no key of the server's keyboard map gives (the
// ISO Level 5 Shift of a plain US map, say) is put on a key that gives none, as xdotool does,
// so that it can be pressed; 0 when there is no such key.
KeyCode key_for(Display* d, const char* keysym) {
  const KeySym sym = XStringToKeysym(keysym);
  if (sym == NoSymbol) return 0;
  if (const KeyCode code = XKeysymToKeycode(d, sym)) return code;
  int low = 0, high = 0, per_key = 0;
  XDisplayKeycodes(d, &low, &high);
  KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per_key);
  KeyCode spare = 0;
  for (int code = high; code >= low && !spare && map; --code) {
    bool empty = true;
    for (int i = 0; i < per_key; ++i) empty = empty && map[(code - low) * per_key + i] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(code);
  }
  if (map) XFree(map);
  if (!spare) return 0;
  KeySym one = sym;
  XChangeKeyboardMapping(d, spare, 1, &one, 1);
  XSync(d, False);
  return spare;
}

}  // namespace

void x_server::focus(Window w) {
  XSetInputFocus(display_, w, RevertToParent, CurrentTime);
  XSync(display_, False);
}

bool x_server::press_key(Window w, const char* keysym) {
  focus(w);
  KeyCode code = key_for(display_, keysym);
  if (!code) return false;
  XTestFakeKeyEvent(display_, code, True, 0);
  XTestFakeKeyEvent(display_, code, False, 20);
  XSync(display_, False);
  // As fast as a quick typist, no faster: a release and the next press in the same few
  // milliseconds is what auto-repeat looks like.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  return true;
}

bool x_server::move_keysym(const char* from, const char* keysym, const char* option) {
  const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(from));
  KeySym sym = XStringToKeysym(keysym);
  if (!code || sym == NoSymbol) return false;
  XChangeKeyboardMapping(display_, code, 1, &sym, 1);
  // The names are five strings, each ended by a NUL: rules, model, layout, variant, options.
  const Atom names = XInternAtom(display_, "_XKB_RULES_NAMES", False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> fields;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), names, 0, 1024, False, XA_STRING, &type, &format, &n,
                         &left, &data) == Success && data) {
    for (std::size_t at = 0; at < n; at += fields.back().size() + 1)
      fields.emplace_back(reinterpret_cast<const char*>(data) + at);
    XFree(data);
  }
  if (fields.size() != 5) return false;
  fields[4] += (fields[4].empty() ? "" : ",") + std::string(option);
  std::string value;
  for (const std::string& f : fields) value.append(f).push_back('\0');
  XChangeProperty(display_, DefaultRootWindow(display_), names, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
  XSync(display_, False);
  return true;
}

bool x_server::hold_key(Window w, const char* keysym, int ms) {
  focus(w);
  const KeyCode code = key_for(display_, keysym);
  if (!code) return false;
  XTestFakeKeyEvent(display_, code, True, 0);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));  // held: the server repeats it meanwhile
  XTestFakeKeyEvent(display_, code, False, 0);
  XSync(display_, False);
  return true;
}

void x_server::press_chord(Window w, const std::vector<std::string>& keysyms) {
  focus(w);
  std::vector<KeyCode> codes;
  for (const std::string& k : keysyms) codes.push_back(key_for(display_, k.c_str()));
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, 10);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display_, *code, False, 10);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void x_server::type_keys(Window w, const std::vector<std::string>& keysyms, int gap_ms) {
  XSetInputFocus(display_, w, RevertToParent, CurrentTime);
  for (const std::string& k : keysyms) {
    KeyCode code = key_for(display_, k.c_str());
    XTestFakeKeyEvent(display_, code, True, static_cast<unsigned long>(gap_ms));
    XTestFakeKeyEvent(display_, code, False, static_cast<unsigned long>(gap_ms));
  }
  XSync(display_, False);
}

void x_server::move_pointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
  XSync(display_, False);
}

void x_server::click(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
  XTestFakeButtonEvent(display_, 1, True, 20);
  XTestFakeButtonEvent(display_, 1, False, 20);
  XSync(display_, False);
}

void x_server::drag(const std::vector<std::string>& held, int button, int x0, int y0, int x1, int y1) {
  std::vector<KeyCode> codes;
  for (const std::string& k : held) codes.push_back(key_for(display_, k.c_str()));
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x0, y0, 0);
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, 10);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, 20);
  constexpr int steps = 10;
  for (int i = 1; i <= steps; ++i)
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, 20);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, 20);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display_, *code, False, 10);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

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

void x_server::resize(Window w, int width, int height, int x, int y) {
  XMoveResizeWindow(display_, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

area x_server::on_screen(Window w) {
  XWindowAttributes a{};
  if (!display_ || !XGetWindowAttributes(display_, w, &a)) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, w, a.root, 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

namespace {

std::vector<long> cardinals(Display* d, Window w, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, type, &actual, &format, &n, &left,
                         &data) == Success &&
      data && format == 32)
    items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
  if (data) XFree(data);
  return items;
}

}  // namespace

std::vector<long> x_server::frame_extents(Window w) {
  std::vector<long> e = cardinals(display_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (e.size() != 4) e.assign(4, 0);
  return e;
}

area x_server::screen_area() {
  // As it is now: Xlib's DisplayWidth keeps the size the screen had when the connection opened.
  XWindowAttributes a{};
  XGetWindowAttributes(display_, RootWindow(display_, 0), &a);
  return {0, 0, a.width, a.height};
}

bool x_server::set_screen_size(int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (run("/usr/bin/xrandr", "", {}, {"-display", name_, "-s", size}).status != 0) return false;
  const area now = screen_area();
  return now.width == width && now.height == height;
}

area x_server::frame(Window w) {
  Window top = w;
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display_, top, &root, &parent, &children, &n)) return {};
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    top = parent;
  }
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display_, top, &a)) return {};
  // Its outer edges, border included.
  return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

area x_server::work_area() {
  const std::vector<long> a = cardinals(display_, DefaultRootWindow(display_), "_NET_WORKAREA", XA_CARDINAL);
  if (a.size() >= 4)
    return {static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3])};
  return screen_area();
}

bool x_server::has_window_manager() {
  return !cardinals(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
}

Window x_server::make_window(int width, int height) {
  XSetWindowAttributes a{};
  a.background_pixel = WhitePixel(display_, 0);
  Window w = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel, &a);
  XSelectInput(display_, w, KeyPressMask);
  XMapWindow(display_, w);
  XSync(display_, False);
  return w;
}

Window x_server::focused() {
  Window w = 0;
  int revert = 0;
  XGetInputFocus(display_, &w, &revert);
  return w;
}

void x_server::kill_client(Window w) {
  XKillClient(display_, w);
  XSync(display_, False);
}

void x_server::cover(Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display_, w, &a)) return;
  Window root = DefaultRootWindow(display_), child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(display_, w, root, 0, 0, &x, &y, &child);
  XSetWindowAttributes over{};
  over.override_redirect = True;
  over.background_pixel = WhitePixel(display_, DefaultScreen(display_));
  Window cover = XCreateWindow(display_, root, x, y, static_cast<unsigned>(a.width),
                               static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &over);
  XMapRaised(display_, cover);
  XSync(display_, False);
  // Shown when the screen is white all over the window's part of it (the server paints it as
  // it maps it).
  const area screen = screen_area();
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + a.width, screen.width);
  const int bottom = std::min(y + a.height, screen.height);
  for (int i = 0; i < 500 && left < right && top < bottom; ++i) {
    const std::vector<std::uint32_t> shown = pixels(0, left, top, right - left, bottom - top);
    if (!shown.empty() && std::all_of(shown.begin(), shown.end(), [](std::uint32_t p) { return p == 0xFFFFFF; }))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XDestroyWindow(display_, cover);
  XSync(display_, False);
}

namespace {

// One channel of a visual's pixel values: where its bits are, and how many.
struct channel {
  int shift = 0, bits = 0;
  explicit channel(unsigned long mask) : shift(std::countr_zero(mask)), bits(std::popcount(mask)) {}
  // The channel of pixel value p, widened to 8 bits by repeating its bits (5 bits abcde as
  // abcdeabc), as a screen shows them.
  std::uint32_t of(unsigned long p) const {
    if (bits == 0) return 0;
    std::uint32_t v = static_cast<std::uint32_t>((p >> shift) & ((1ul << bits) - 1)), wide = 0;
    for (int have = 0; have < 8; have += bits) wide = wide << bits | v;
    return bits >= 8 ? v >> (bits - 8) : wide >> (((8 + bits - 1) / bits) * bits - 8);
  }
  // The 8-bit value c as the channel carries it: its top bits, widened again.
  std::uint32_t carried(std::uint32_t c) const {
    return bits >= 8 ? c : of(static_cast<unsigned long>(c >> (8 - bits)) << shift);
  }
};

struct colours {
  channel red, green, blue;
  explicit colours(const Visual* v) : red(v->red_mask), green(v->green_mask), blue(v->blue_mask) {}
  std::uint32_t rgb(unsigned long p) const { return red.of(p) << 16 | green.of(p) << 8 | blue.of(p); }
};

// The visual of the window (0: the root window).
const Visual* visual_of(Display* d, Window w) {
  XWindowAttributes a{};
  if (w && XGetWindowAttributes(d, w, &a) && a.visual) return a.visual;
  return DefaultVisual(d, DefaultScreen(d));
}

}  // namespace

std::uint32_t x_server::pixel(Window w, int x, int y) {
  const std::vector<std::uint32_t> one = pixels(w, x, y, 1, 1);
  return one.empty() ? 0xFFFFFFFF : one[0];
}

std::vector<std::uint32_t> x_server::pixels(Window w, int x, int y, int width, int height) {
  if (!w) w = DefaultRootWindow(display_);
  const colours of(visual_of(display_, w));
  XImage* image = XGetImage(display_, w, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<std::uint32_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) rgb.push_back(of.rgb(XGetPixel(image, px, py)));
  XDestroyImage(image);
  return rgb;
}

std::uint32_t x_server::carried(Window w, std::uint32_t rgb) {
  const colours of(visual_of(display_, w));
  return of.red.carried(rgb >> 16 & 0xFF) << 16 | of.green.carried(rgb >> 8 & 0xFF) << 8 | of.blue.carried(rgb & 0xFF);
}

silent_display::silent_display() {
  // Display N is TCP port 6000 + N. The kernel completes each connection into the listening
  // queue, which nobody reads: the client's setup request is taken, and never answered.
  for (int number = 100; number < 1000 && socket_ < 0; ++number) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(s, 16) == 0) {
      socket_ = s;
      name_ = "127.0.0.1:" + std::to_string(number);
    } else {
      ::close(s);
    }
  }
}

silent_display::~silent_display() {
  if (socket_ >= 0) ::close(socket_);
}

}  // namespace harness
