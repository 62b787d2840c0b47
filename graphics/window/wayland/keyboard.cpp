/*
 * Counts key presses on the seat's keyboard, leaving out modifiers where a keymap tells them
 * apart. The seat's capabilities make or release the wl_keyboard; its keymap event builds the xkb
 * state, modifier events keep that state current, and each press that counts adds one for
 * take_key_press to hand out. The counting happens only while the connection's events are
 * dispatched.
 */
#include "keyboard.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace graphics::wayland {
namespace {

bool is_modifier(xkb_keysym_t sym) {
  if (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) return true;  // Shift .. Hyper, Caps Lock
  if (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) return true;
  switch (sym) {
    case XKB_KEY_Mode_switch: case XKB_KEY_Num_Lock: case XKB_KEY_Scroll_Lock:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The seat's and the keyboard's listeners, each handed the keyboard as its data.
struct keyboard::listeners {
  static keyboard& of(void* data) { return *static_cast<keyboard*>(data); }

  static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
    keyboard& k = of(data);
    // The old keymap goes first: if the new one cannot be used, no state is left and every key
    // counts.
    k.drop_keymap();
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
      void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (text != MAP_FAILED) {
        if (!k.context_) k.context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (k.context_)
          // The keymap is text, ended by a NUL within `size` (or at its end).
          k.keymap_ = xkb_keymap_new_from_buffer(k.context_, static_cast<const char*>(text),
                                                 strnlen(static_cast<const char*>(text), size),
                                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
        munmap(text, size);
      }
      if (k.keymap_) k.state_ = xkb_state_new(k.keymap_);
    }
    // The descriptor is the client's to close whatever the format; left open, one would leak with
    // each keymap event.
    close(fd);
  }

  static void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}

  // Counts presses, not releases; repeating is left to the client here, so a held key counts once.
  // An xkb keycode is the kernel's code plus 8: 42, left Shift, is looked up as 50 and, in a usual
  // keymap, not counted.
  static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code, std::uint32_t state) {
    keyboard& k = of(data);
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
    // Without a keymap nothing tells a modifier: every key counts.
    if (k.state_ && is_modifier(xkb_state_key_get_one_sym(k.state_, code + 8))) return;
    ++k.presses_;
  }

  static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                        std::uint32_t locked, std::uint32_t group) {
    keyboard& k = of(data);
    if (k.state_) xkb_state_update_mask(k.state_, depressed, latched, locked, 0, 0, group);
  }

  static void repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

  static constexpr wl_keyboard_listener keys = {keymap, enter, leave, key, modifiers, repeat_info};

  static void capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    keyboard& k = of(data);
    const bool has_keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    // Capabilities may be announced again, so a keyboard already held is kept.
    if (has_keyboard && !k.keyboard_) {
      k.keyboard_ = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(k.keyboard_, &keys, &k);
    } else if (!has_keyboard) {
      k.release();
    }
  }

  static void name(void*, wl_seat*, const char*) {}

  static constexpr wl_seat_listener seat = {capabilities, name};
};

keyboard::~keyboard() {
  release();
  drop_keymap();
  if (context_) xkb_context_unref(context_);
}

// The seat keeps this object's address, so the object must stay where it is for as long as the
// seat's events are handled.
void keyboard::listen_to(wl_seat* seat) { wl_seat_add_listener(seat, &listeners::seat, this); }

// Takes one press a call: after two presses it gives true, true, then false.
bool keyboard::take_key_press() {
  if (presses_ == 0) return false;
  --presses_;
  return true;
}

void keyboard::drop_keymap() {
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
}

void keyboard::release() {
  if (!keyboard_) return;
  // The release request tells the compositor too; a keyboard of a version without it can only have
  // its local proxy destroyed.
  if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(keyboard_);
  else
    wl_keyboard_destroy(keyboard_);
  keyboard_ = nullptr;
}

}  // namespace graphics::wayland
