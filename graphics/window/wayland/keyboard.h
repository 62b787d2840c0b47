// The keyboard of a Wayland seat, as the window's key waits take it: a key press counts once,
// whatever the layout; pressing a modifier alone (Shift, Ctrl, Alt, the logo key, a lock)
// does not count. The compositor sends presses and releases only; repeating a held key is the
// client's business, and this one does not repeat.
#pragma once

struct wl_seat;
struct wl_keyboard;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace graphics::wayland {

class keyboard {
 public:
  keyboard() = default;
  keyboard(const keyboard&) = delete;
  keyboard& operator=(const keyboard&) = delete;
  /// Stops listening and lets the keyboard go.
  ~keyboard();

  /// Listens to the seat's keyboard from now on (the seat must outlive the listening, and the
  /// keyboard must stay where it is: its listeners are handed its address).
  void listen_to(wl_seat* seat);

  /// Takes one of the key presses that came in, if there is one.
  bool take_key_press();

 private:
  struct listeners;
  void drop_keymap();
  void release();

  wl_keyboard* keyboard_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  int presses_ = 0;  // key presses not yet taken
};

}  // namespace graphics::wayland
