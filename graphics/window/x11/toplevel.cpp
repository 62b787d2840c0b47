#include "toplevel.h"

#include <optional>

#include <SDL.h>
#include <SDL_syswm.h>

#include "connection.h"
#include "desktop.h"
#include "present.h"

namespace graphics::x11 {
namespace {

class toplevel final : public sdl_window {
 public:
  toplevel(sdl_video video, showing shown) : sdl_window(std::move(video), shown) {}

  // Without a window manager the keyboard focus goes back to where it was before the window was
  // shown; then the presenting lets go of what it holds, and SDL closes the window and the
  // connection.
  ~toplevel() override {
    if (shown_ && !managed_ && !window_destroyed()) give_back_focus(display_, handle_, focus_before_);
    pictures_.reset();
    watch_window(nullptr, 0);
  }

  support::result<void> open_window(const surface& picture) override {
    picture_ = &picture;
    if (support::result<void> made = make_window(); !made) return made;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window(), &info) || info.subsystem != SDL_SYSWM_X11)
      return support::failed(cannot_draw());
    display_ = info.info.x11.display;
    handle_ = info.info.x11.window;
    watch_window(display_, handle_);
    if (!can_present(display_, handle_)) return support::failed(cannot_draw());
    pictures_.emplace(display_, handle_);
    ask_for_frame(display_, handle_);
    fit();
    return {};
  }

  void show() override {
    if (!display_) return;
    if (!shown_) {
      // SDL waits for a window to be mapped, which one that is gone never is.
      if (window_destroyed(true)) return;
      focus_before_ = input_focus(display_);
      fit();  // the work area or the frame may have changed since the window was made
      SDL_ShowWindow(window());
      shown_ = true;
      managed_ = has_window_manager(display_, handle_);
      fit(true);  // now with the frame as it is
    }
    present();
  }

  void present() override {
    if (shown_) pictures_->present(*picture_);
  }

  const char* lost_message() const override { return error().c_str(); }

  // The X connection, watched while waiting.
  int descriptor() override { return display_ ? ConnectionNumber(display_) : -1; }

 private:
  // A window destroyed from outside ends the program as a closed one does; the X server says
  // so in reply to any request about it, read here or at a repaint before.
  support::key_news connection_news() override {
    if (window_destroyed()) return support::key_news::closed;
    if (!error().empty()) return support::key_news::lost;
    return support::key_news::nothing;
  }

  // What lay off the screen was not sent: it may be on it now.
  bool repaint_when_moved() const override { return pictures_ && pictures_->clipped(); }

  // Sizes the window for the usable part of its display (what the panels leave), with the
  // window manager's frame round it, and places the frame there. Before the window is shown the
  // frame is what the window manager says it will be, if it says; once it is shown, the frame
  // is known, and the window is put right if it does not lie inside. A window manager that
  // maximised the window as it mapped it, as too large for the screen with its frame (the frame
  // it did not say before), did so for the size the window had before it knew the frame: the
  // window is taken out of that state and fitted as any other.
  void fit(bool just_mapped = false) {
    const std::optional<box> usable = usable_area();
    if (!usable) return;
    const frame_extents frame = frame_of(display_, handle_);
    const window_place place = place_window(*usable, frame);
    const bool restored = just_mapped && managed_ && unmaximise(display_, handle_);
    if (shown_) {
      const box now = on_screen(display_, handle_);
      const bool inside = now.x - frame.left >= usable->x && now.y - frame.top >= usable->y &&
                          now.x + now.w + frame.right <= usable->x + usable->w &&
                          now.y + now.h + frame.bottom <= usable->y + usable->h;
      if (inside && now.w == place.window.w && now.h == place.window.h && !restored) return;
    }
    take_size(place);
    move_frame(display_, handle_, place.window.x - frame.left, place.window.y - frame.top);
  }

  const surface* picture_ = nullptr;
  Display* display_ = nullptr;
  Window handle_ = 0;
  std::optional<presenter> pictures_;
  focus focus_before_;    // the keyboard focus before the window was shown
  bool shown_ = false;
  bool managed_ = false;  // a window manager looks after the window
};

}  // namespace

std::unique_ptr<backend> make_toplevel(sdl_video video, showing shown) {
  return std::make_unique<toplevel>(std::move(video), shown);
}

}  // namespace graphics::x11
