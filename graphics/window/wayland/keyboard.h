// The keyboard of a Wayland seat, as the window's key waits take it: a key press counts once,
// whatever the layout; pressing a modifier alone (Shift, Ctrl, Alt, the logo key, a lock)
// does not count. The compositor sends presses and releases only; repeating a held key is the
// client's business, and this one does not repeat.
#pragma once

struct wl_seat;

namespace graphics::wayland {

/// Listens to the seat's keyboard from now on (the seat must outlive the listening).
void listen_to_keyboard(wl_seat* seat);

/// Takes one of the key presses that came in, if there is one.
bool take_key_press();

/// Stops listening and lets the keyboard go.
void stop_listening();

}  // namespace graphics::wayland
