#include "toplevel.h"

#include <algorithm>
#include <optional>

#include <SDL.h>
#include <SDL_syswm.h>

#include "connection.h"
#include "desktop.h"
#include "present.h"

namespace graphics::x11 {
namespace {

// How long the closing waits for the server to answer at all.
constexpr int answer_for_closing_ms = 1000;

class toplevel final : public sdl_window {
 public:
  toplevel(sdl_video video, showing shown) : sdl_window(std::move(video), shown) {}

  // Without a window manager the keyboard focus goes back to where it was before the window was
  // shown; then the presenting lets go of what it holds, and SDL closes the window and the
  // connection. All of that waits for the server's answers: where it gives none in a moment
  // (it is stopped, say), nothing is closed, and the end of the process closes the connection.
  ~toplevel() override {
    if (watching_) SDL_SetEventFilter(nullptr, nullptr);
    if (display_ && !answers_within(display_, handle_, answer_for_closing_ms)) {
      leave_to_the_end();
    } else if (shown_ && !managed_ && !window_destroyed()) {
      give_back_focus(display_, handle_, focus_before_);
    }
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
    root_ = watch_screen(display_, handle_);
    work_area_ = work_area_atom(display_);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetEventFilter(screen_event, this);
    watching_ = true;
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
  }

  void present(std::span<const box> changed) override {
    if (shown_) pictures_->present(*picture_, changed);
  }

  const char* lost_message() const override { return error().c_str(); }

  // The X connection, watched while waiting.
  int descriptor() override { return display_ ? ConnectionNumber(display_) : -1; }

  // While requests wait for the server to read what it was sent, the connection is tried
  // again this often: a socket that gets room says nothing. (Shared memory's answer, that the
  // server has read the image, comes as an event.)
  int poll_interval_ms() const override {
    return pictures_ && pictures_->behind() && pictures_->carried_by() == carrier::requests ? 5 : -1;
  }

 private:
  // A window destroyed from outside ends the program as a closed one does; the X server says
  // so in reply to any request about it, read here or at a repaint before.
  support::key_news connection_news() override {
    if (window_destroyed()) return support::key_news::closed;
    // Maximised, or in fullscreen, the window is the window manager's to fit. What the fitting
    // read from the connection meanwhile is taken in (it may say that the work area changed
    // again): left in Xlib's queue, the wait that follows would not see it.
    while (screen_changed_) {
      screen_changed_ = false;
      if (shown_ && !maximised(display_, handle_)) fit();
      SDL_PumpEvents();
    }
    if (!error().empty()) return support::key_news::lost;
    return support::key_news::nothing;
  }

  // What lay off the screen was not sent: it may be on it now.
  bool repaint_when_moved() const override { return pictures_ && pictures_->clipped(); }

  void repaint() override {
    if (shown_) pictures_->repaint(*picture_);
  }

  void catch_up() override {
    if (shown_ && pictures_->behind()) pictures_->present(*picture_, {});
  }

  // The X events SDL reads, as it reads them: those that say that the screen's size or its work
  // area changed are noted, for the window to be fitted again; none is left in SDL's queue.
  static int screen_event(void* data, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    auto& t = *static_cast<toplevel*>(data);
    const XEvent& e = event->syswm.msg->msg.x11.event;
    if (e.xany.window == t.root_ &&
        (e.type == ConfigureNotify || (e.type == PropertyNotify && e.xproperty.atom == t.work_area_)))
      t.screen_changed_ = true;
    return 0;
  }

  // The usable part of the window's monitor now (what the panels leave).
  std::optional<box> usable() const {
    SDL_Rect monitor;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window())), &monitor) != 0) return std::nullopt;
    return usable_now(display_, handle_, {monitor.x, monitor.y, monitor.w, monitor.h}, SDL_GetNumVideoDisplays() == 1);
  }

  // Sizes the window for the usable part of its display (what the panels leave), with the
  // window manager's frame round it, and places the frame there. Before the window is shown the
  // frame is what the window manager says it will be, if it says; once it is shown, the frame
  // is known, and the window is put right if it does not lie inside. A window manager that
  // maximised the window as it mapped it, when the size it had then was too large with the
  // frame round it (a frame not said before), did so for that size: the window is taken out of
  // that state and fitted as any other. One that maximised a window that fitted did so of its
  // own accord (a rule of the user's), and keeps it so.
  void fit(bool just_mapped = false) {
    const std::optional<box> usable = this->usable();
    if (!usable) return;
    const frame_extents frame = frame_of(display_, handle_);
    const window_place place = place_window(*usable, frame);
    const bool too_large = asked_.w + frame.left + frame.right > usable->w ||
                           asked_.h + frame.top + frame.bottom > usable->h;
    const bool restored = just_mapped && managed_ && too_large && unmaximise(display_, handle_);
    if (shown_) {
      const box now = on_screen(display_, handle_);
      const bool inside = now.x - frame.left >= usable->x && now.y - frame.top >= usable->y &&
                          now.x + now.w + frame.right <= usable->x + usable->w &&
                          now.y + now.h + frame.bottom <= usable->y + usable->h;
      if (inside && now.w == place.window.w && now.h == place.window.h && !restored) return;
    }
    take_size(place);
    asked_ = place.window;
    move_frame(display_, handle_, place.window.x - frame.left, place.window.y - frame.top);
  }

  const surface* picture_ = nullptr;
  Display* display_ = nullptr;
  Window handle_ = 0;
  Window root_ = 0;  // the root window of the window's screen
  std::optional<presenter> pictures_;
  focus focus_before_;    // the keyboard focus before the window was shown
  box asked_;  // the window's place and size, as last asked for
  bool shown_ = false;
  bool managed_ = false;  // a window manager looks after the window
  bool watching_ = false;  // screen_event sees SDL's X events
  bool screen_changed_ = false;  // the screen's size or work area changed since the window was fitted
  unsigned long work_area_ = 0;  // the atom of _NET_WORKAREA
};

}  // namespace

std::unique_ptr<backend> make_toplevel(sdl_video video, showing shown) {
  return std::make_unique<toplevel>(std::move(video), shown);
}

}  // namespace graphics::x11
