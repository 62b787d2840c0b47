#include "desktop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace graphics::x11 {
namespace {

// The 32-bit items of a property, at most `count`; empty when it is not there.
std::vector<long> cardinals(Display* d, Window w, const char* name, Atom type, long count) {
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  std::vector<long> items;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, count, False, type, &actual, &format, &n,
                         &left, &data) == Success &&
      data && format == 32)
    items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
  if (data) XFree(data);
  return items;
}

bool supports(Display* d, const char* name) {
  const Atom wanted = XInternAtom(d, name, False);
  for (long a : cardinals(d, DefaultRootWindow(d), "_NET_SUPPORTED", XA_ATOM, 4096))
    if (static_cast<Atom>(a) == wanted) return true;
  return false;
}

bool extents_known(Display* d, Window w, frame_extents& f) {
  const std::vector<long> e = cardinals(d, w, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  if (e.size() != 4) return false;
  f = {static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2]), static_cast<int>(e[3])};
  return true;
}

// The root window of the window's screen, and the window it lies in: 0 where that is the root.
struct tree_place {
  Window root = 0, parent = 0;
};
tree_place place_of(Display* d, Window w) {
  tree_place p;
  Window* children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, w, &p.root, &p.parent, &children, &n) && children) XFree(children);
  if (p.parent == p.root) p.parent = 0;
  return p;
}
Window root_of(Display* d, Window w) { return place_of(d, w).root; }
Window parent_of(Display* d, Window w) { return place_of(d, w).parent; }

// The frame as the window manager built it, for one that puts the window in a frame window of
// its own without saying how large the frame is: all of the outermost window round ours
// (weston's shadow included: weston places the frame window whole). False when the window is
// not in a frame, or not yet in one that holds it whole (a frame window of 1 x 1, not yet given
// its size).
bool measured_frame(Display* d, Window w, frame_extents& f) {
  Window top = 0;
  for (Window up = parent_of(d, w); up; up = parent_of(d, up)) top = up;
  XWindowAttributes outer, inner;
  int x = 0, y = 0;
  Window child = 0;
  if (!top || !XGetWindowAttributes(d, top, &outer) || !XGetWindowAttributes(d, w, &inner) ||
      !XTranslateCoordinates(d, w, top, 0, 0, &x, &y, &child))
    return false;
  // From the inside of our window to the outer edges of the frame's.
  const int border = outer.border_width;
  const frame_extents measured = {x + border, outer.width - x - inner.width + border, y + border,
                                  outer.height - y - inner.height + border};
  if (measured.left < 0 || measured.right < 0 || measured.top < 0 || measured.bottom < 0) return false;
  f = measured;
  return true;
}

// The frame as said or measured, waiting up to `ms` for either.
bool frame_known(Display* d, Window w, frame_extents& f, int ms) {
  for (int waited = 0;; waited += 5) {
    if (extents_known(d, w, f) || measured_frame(d, w, f)) return true;
    if (waited >= ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// How long a window manager is given to answer, or to finish a frame it has begun.
constexpr int answer_ms = 250;

// Sends the window manager a message of the given type about the window, with up to five
// 32-bit items: a client message to the root window of the window's screen, where the window
// manager listens for them.
void send_to_window_manager(Display* d, Window w, const char* type, const std::array<long, 5>& data = {}) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  std::copy(data.begin(), data.end(), e.xclient.data.l);
  XSendEvent(d, root_of(d, w), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

}  // namespace

void ask_for_frame(Display* d, Window w) {
  frame_extents f;
  if (extents_known(d, w, f) || !has_window_manager(d, w)) return;
  send_to_window_manager(d, w, "_NET_REQUEST_FRAME_EXTENTS");
  // The window manager answers by setting the property; a busy one may take a moment.
  if (supports(d, "_NET_REQUEST_FRAME_EXTENTS"))
    for (int waited = 0; waited < answer_ms && !extents_known(d, w, f); waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

frame_extents frame_of(Display* d, Window w) {
  frame_extents f;
  // Only a window in a frame window has one that is being made.
  frame_known(d, w, f, parent_of(d, w) ? answer_ms : 0);
  return f;
}

bool has_window_manager(Display* d, Window w) {
  const tree_place place = place_of(d, w);
  return !cardinals(d, place.root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).empty() || place.parent != 0;
}

box usable_now(Display* d, Window w, box monitor, bool one_monitor) {
  const Window root = root_of(d, w);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, root, &a)) return monitor;
  // A server's screen can change its size (RandR): the monitor's size is the one it had when
  // the connection was opened.
  const box screen = {0, 0, a.width, a.height};
  box usable = one_monitor ? screen : overlap(monitor, screen);
  const std::vector<long> area = cardinals(d, root, "_NET_WORKAREA", XA_CARDINAL, 4);
  if (area.size() == 4)
    usable = overlap(usable, {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                              static_cast<int>(area[3])});
  return usable;
}

Window watch_screen(Display* d, Window w) {
  const Window root = root_of(d, w);
  XWindowAttributes a;
  if (!root || !XGetWindowAttributes(d, root, &a)) return root;
  // Over what this connection (SDL's) already watches there.
  XSelectInput(d, root, a.your_event_mask | StructureNotifyMask | PropertyChangeMask);
  XFlush(d);
  return root;
}

unsigned long work_area_atom(Display* d) { return XInternAtom(d, "_NET_WORKAREA", False); }

namespace {

// Whether the window is in one of the states named (_NET_WM_STATE).
bool in_state(Display* d, Window w, std::initializer_list<Atom> states) {
  for (long state : cardinals(d, w, "_NET_WM_STATE", XA_ATOM, 64))
    if (std::find(states.begin(), states.end(), static_cast<Atom>(state)) != states.end()) return true;
  return false;
}

}  // namespace

bool maximised(Display* d, Window w) {
  return in_state(d, w, {XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                         XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False),
                         XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False)});
}

bool unmaximise(Display* d, Window w) {
  const Atom vertical = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  if (!in_state(d, w, {vertical, horizontal})) return false;
  // Removes both states (0), as the application asks (1).
  send_to_window_manager(d, w, "_NET_WM_STATE", {0, static_cast<long>(vertical), static_cast<long>(horizontal), 1});
  return true;
}

void move_frame(Display* d, Window w, int x, int y) {
  XMoveWindow(d, w, x, y);
  XFlush(d);
}

box on_screen(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return {};
  return on_screen(d, w, a.root, a.width, a.height);
}

box on_screen(Display* d, Window w, Window root, int width, int height) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
  return {x, y, width, height};
}

focus input_focus(Display* d) {
  focus f;
  XGetInputFocus(d, &f.window, &f.revert_to);
  return f;
}

void give_back_focus(Display* d, Window w, focus before) {
  if (before.window == w || input_focus(d).window != w) return;
  XSetInputFocus(d, before.window, before.revert_to, CurrentTime);
  XSync(d, False);
}

}  // namespace graphics::x11
