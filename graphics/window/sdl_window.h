// A window of SDL's, for the display systems that SDL opens (X11, and another video driver
// that SDL_VIDEODRIVER names): SDL's video started and stopped, the window made hidden and
// resizable, its title, its size for the room its display has, and its events up to the
// first key press. What the display system adds, how the picture is presented, where the
// window goes, what its connection says between events, is the backend's own.
#pragma once

#include <optional>
#include <string>

#include "backend.h"
#include "fit.h"

struct SDL_Window;

namespace graphics {

/// SDL's video, started; stopped (SDL_Quit) when its owner goes.
class sdl_video {
 public:
  /// Starts SDL's video: on the driver SDL_VIDEODRIVER names (`by_name`), else on X11's. With
  /// SDL's own signal handlers left out (Ctrl-C and SIGTERM stay the console's), and with
  /// window framebuffers of the display system's own. The reason of a failure is what SDL
  /// said, "" when it said nothing; SDL is stopped again then.
  static support::result<sdl_video> start(bool by_name);

  sdl_video(sdl_video&& other) noexcept : started_(other.started_) { other.started_ = false; }
  sdl_video& operator=(sdl_video&&) = delete;
  ~sdl_video();

  /// SDL's video is not stopped: what it holds is left to the end of the process.
  void leave_running() { started_ = false; }

  /// The video driver SDL started ("x11", "dummy", ...).
  std::string driver() const;

 private:
  sdl_video() = default;
  bool started_ = true;
};

/// `what` with SDL's reason after it, "WHAT: REASON", or WHAT alone when SDL gave none: the
/// reason given, or else what SDL last reported. SDL names a driver it lacks by
/// SDL_VIDEODRIVER's value, which the reason shows with `shown`, as outside input.
std::string sdl_failure(const std::string& what, std::string reason, showing shown);
std::string sdl_failure(const std::string& what, showing shown);

/// A backend on a window of SDL's.
class sdl_window : public backend {
 public:
  ~sdl_window() override;
  void set_title(const char* title) final;
  /// A resize brings an expose and a size change, and each would have the whole picture
  /// presented: it is presented once (repaint), before returning. Events that come in
  /// meanwhile are read before saying there is nothing, so that the wait that follows does not
  /// sleep on them; then a present that was left unfinished goes on (catch_up).
  support::key_news take_events() final;

 protected:
  /// The window's failures show values of the environment with `shown`.
  sdl_window(sdl_video video, showing shown) : video_(std::move(video)), show_outside_(shown) {}

  /// Makes the window, hidden, 640 x 480 and resizable; the reason of a failure is the
  /// message.
  support::result<void> make_window();
  SDL_Window* window() const { return window_; }

  /// The usable part of the window's display (what the panels leave), where SDL knows it.
  std::optional<box> usable_area() const;
  /// The window's size as `place` has it, and its minimum size: the picture's where it fits.
  void take_size(const window_place& place);

  /// Why the window cannot be drawn in: only windows of more than 8 bits a pixel are.
  std::string cannot_draw() const;

  /// Neither the window nor SDL's video is closed: a display that answers nothing would have
  /// the closing wait for ever. The end of the process closes the connection.
  void leave_to_the_end() {
    window_ = nullptr;
    video_.leave_running();
  }

  /// What the display system's connection has said, looked at before every event: nothing,
  /// the window closed, or the display lost.
  virtual support::key_news connection_news() { return support::key_news::nothing; }
  /// True when the window is to be presented again after it moved.
  virtual bool repaint_when_moved() const { return false; }
  /// Presents the whole picture in a window shown anew: exposed, resized, or moved where
  /// repaint_when_moved says so.
  virtual void repaint() { present({&whole_picture, 1}); }
  /// Goes on with a present that the display system could not take at once, once the events
  /// have been read.
  virtual void catch_up() {}

 private:
  support::key_news drain_events(bool& repaint);

  sdl_video video_;
  showing show_outside_;
  SDL_Window* window_ = nullptr;
};

}  // namespace graphics
