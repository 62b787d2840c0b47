#include "keyboard.h"

#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace graphics::wayland {
namespace {

struct keyboard_state {
  wl_keyboard* keyboard = nullptr;
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  int presses = 0;  // key presses not yet taken
};

keyboard_state k;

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

void drop_keymap() {
  if (k.state) xkb_state_unref(k.state);
  if (k.keymap) xkb_keymap_unref(k.keymap);
  k.state = nullptr;
  k.keymap = nullptr;
}

void keymap(void*, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  drop_keymap();
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      if (!k.context) k.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
      if (k.context)
        // The keymap is text, ended by a NUL within `size` (or at its end).
        k.keymap = xkb_keymap_new_from_buffer(k.context, static_cast<const char*>(text),
                                              strnlen(static_cast<const char*>(text), size),
                                              XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
    }
    if (k.keymap) k.state = xkb_state_new(k.keymap);
  }
  close(fd);
}

void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
void leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}

void key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code, std::uint32_t state) {
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
  // Without a keymap nothing tells a modifier: every key counts.
  if (k.state && is_modifier(xkb_state_key_get_one_sym(k.state, code + 8))) return;
  ++k.presses;
}

void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
               std::uint32_t locked, std::uint32_t group) {
  if (k.state) xkb_state_update_mask(k.state, depressed, latched, locked, 0, 0, group);
}

void repeat_info(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboard_listener = {keymap, enter, leave, key, modifiers, repeat_info};

void release_keyboard() {
  if (!k.keyboard) return;
  if (wl_keyboard_get_version(k.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
    wl_keyboard_release(k.keyboard);
  else
    wl_keyboard_destroy(k.keyboard);
  k.keyboard = nullptr;
}

void capabilities(void*, wl_seat* seat, std::uint32_t caps) {
  const bool has_keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
  if (has_keyboard && !k.keyboard) {
    k.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(k.keyboard, &keyboard_listener, nullptr);
  } else if (!has_keyboard) {
    release_keyboard();
  }
}

void name(void*, wl_seat*, const char*) {}

const wl_seat_listener seat_listener = {capabilities, name};

}  // namespace

void listen_to_keyboard(wl_seat* seat) { wl_seat_add_listener(seat, &seat_listener, nullptr); }

bool take_key_press() {
  if (k.presses == 0) return false;
  --k.presses;
  return true;
}

void stop_listening() {
  release_keyboard();
  drop_keymap();
  if (k.context) xkb_context_unref(k.context);
  k = keyboard_state{};
}

}  // namespace graphics::wayland
