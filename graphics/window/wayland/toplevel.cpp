#include "toplevel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <libdecor.h>
#include <wayland-client.h>

#include "buffers.h"
#include "connection.h"
#include "graphics/window/fit.h"
#include "keyboard.h"
#include "texts.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace graphics::wayland {
namespace {

class toplevel;

// libdecor 0.1 tells its errors without the data that its other callbacks are handed: the
// window it decorates, while it does.
toplevel* decorated = nullptr;

// The window, with all it holds: every listener is handed it as its data. Its size is kept in
// surface pixels (the compositor's logical pixels); the buffers have `scale` times as many in
// each direction. Destroying it closes the window and the connection.
class toplevel final : public backend {
 public:
  toplevel(std::string instead, showing shown) : instead_(std::move(instead)), show_outside_(shown) {}
  ~toplevel() override;

  support::result<void> open_window(const surface& picture) override;
  void show() override;
  void set_title(const char* title) override;
  void present(std::span<const box> changed) override {
    pixels_.changed(changed);
    draw();
  }
  support::key_news take_events() override;
  const char* lost_message() const override { return lost_.empty() ? texts::lost : lost_.c_str(); }
  int descriptor() override { return c_.display ? descriptor_to_watch(c_.display) : -1; }

 private:
  support::result<void> open(const surface& picture);
  void draw();
  void resized(int width, int height, bool floating);
  void rescale();
  box room() const;
  bool choose_floating_size(frame_extents decorations);
  void make_toplevel();
  void ask_for_bounds();
  support::result<void> make_frame();
  void take_minimum_size();
  static toplevel& of(void* data) { return *static_cast<toplevel*>(data); }

  // ---- the listeners -----------------------------------------------------------------------
  static void enter(void* data, wl_surface*, wl_output* output);
  static void leave(void* data, wl_surface*, wl_output* output);
  static void toplevel_configure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                 wl_array* states);
  static void toplevel_close(void* data, xdg_toplevel*) { of(data).closed_ = true; }
  static void toplevel_bounds(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height);
  static void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}
  static void toplevel_ignored(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
  static void toplevel_unclosed(void*, xdg_toplevel*) {}
  static void probe_configured(void* data, xdg_surface*, std::uint32_t) { *static_cast<bool*>(data) = true; }
  static void surface_configure(void* data, xdg_surface* surface, std::uint32_t serial);
  // The compositor's answer to the mode asked for; the window takes what it gets.
  static void decoration_configure(void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {}
  static void decor_reported(libdecor*, libdecor_error, const char* message);
  static void frame_configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
  static void frame_close(libdecor_frame*, void* data) { of(data).closed_ = true; }
  static void frame_commit(libdecor_frame*, void* data) { wl_surface_commit(of(data).surface_); }
  static void frame_dismiss_popup(libdecor_frame*, const char*, void*) {}
  static void first_picture_shown(void* data, wl_callback*, std::uint32_t) { of(data).take_minimum_size(); }

  static constexpr wl_surface_listener surface_listener = {enter, leave};
  static constexpr xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close, toplevel_bounds,
                                                              toplevel_capabilities};
  static constexpr xdg_surface_listener xdg_listener = {surface_configure};
  // The toplevel made only to be told the bounds: it hears nothing else.
  static constexpr xdg_toplevel_listener probe_listener = {toplevel_ignored, toplevel_unclosed, toplevel_bounds,
                                                           toplevel_capabilities};
  static constexpr xdg_surface_listener probe_xdg_listener = {probe_configured};
  static constexpr zxdg_toplevel_decoration_v1_listener decoration_listener = {decoration_configure};
  static constexpr wl_callback_listener first_picture_listener = {first_picture_shown};
  static inline libdecor_interface decor_interface = {decor_reported, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  static inline libdecor_frame_interface frame_interface = {
      frame_configure, frame_close, frame_commit, frame_dismiss_popup, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

  // ---- the state ---------------------------------------------------------------------------
  std::string instead_;  // the message a failure to open gives instead of its own, if any
  showing show_outside_;  // how the message shows the display's name from the environment
  connection c_;
  const graphics::surface* picture_ = nullptr;
  wl_surface* surface_ = nullptr;
  // Decorations drawn by the compositor: the toplevel is the window's own.
  xdg_surface* xdg_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  // Decorations drawn here, by libdecor's plugin, which then owns the toplevel.
  libdecor* decor_ = nullptr;
  libdecor_frame* frame_ = nullptr;
  std::string decor_error_;  // what libdecor reported, when it failed
  // The picture fits: its size, framed, becomes the window's minimum once the compositor has
  // shown the first picture, as the frame callback of that picture tells.
  bool minimum_due_ = false;
  wl_callback* first_picture_ = nullptr;

  int width_ = 0, height_ = 0;                    // the content now
  int floating_width_ = 0, floating_height_ = 0;  // the content when neither maximised nor fullscreen
  int pending_width_ = 0, pending_height_ = 0;    // from the toplevel's configure, until acknowledged
  bool pending_floating_ = true;
  int bounds_width_ = 0, bounds_height_ = 0;      // where the compositor would have the window fit; 0: not said
  int scale_ = 1;
  std::vector<wl_output*> entered_;  // the outputs the window is on
  bool configured_ = false, shown_ = false, closed_ = false, redraw_ = false;
  buffers pixels_;
  keyboard keys_;
  std::string lost_;  // the message, once the connection failed
};

// The display's name in a message: as WAYLAND_DISPLAY names it (shown as outside input), or as
// libwayland's default.
std::string named_display(showing shown) {
  const char* named = std::getenv("WAYLAND_DISPLAY");
  return named && *named ? "the Wayland display \"" + shown(display_name()) + "\""
                         : "the Wayland display: WAYLAND_DISPLAY is not set, and at its default \"" +
                               display_name() + "\"";
}

// ---- drawing -------------------------------------------------------------------------------

// Hands the picture to the compositor at the window's size and scale; when the compositor
// still holds both buffers, again as soon as it releases one.
void toplevel::draw() {
  if (!shown_ || !configured_ || closed_) return;
  const buffers::drawn b = pixels_.draw(c_.shm, *picture_, width_ * scale_, height_ * scale_);
  redraw_ = b.buffer == nullptr;
  if (!b.buffer) return;
  wl_surface_set_buffer_scale(surface_, scale_);
  wl_surface_attach(surface_, b.buffer, 0, 0);
  if (minimum_due_ && !first_picture_) {
    first_picture_ = wl_surface_frame(surface_);
    wl_callback_add_listener(first_picture_, &first_picture_listener, this);
  }
  // Only what changed is taken anew: in buffer pixels where the compositor can be told so,
  // else in surface pixels, rounded outwards.
  const bool in_buffer_pixels = wl_surface_get_version(surface_) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  for (const box& c : b.changed) {
    if (in_buffer_pixels)
      wl_surface_damage_buffer(surface_, c.x, c.y, c.w, c.h);
    else
      wl_surface_damage(surface_, c.x / scale_, c.y / scale_, (c.x + c.w + scale_ - 1) / scale_ - c.x / scale_,
                        (c.y + c.h + scale_ - 1) / scale_ - c.y / scale_);
  }
  wl_surface_commit(surface_);
  wl_display_flush(c_.display);
}

// A new size: drawn at once when the window shows, else the acknowledged state committed.
void toplevel::resized(int width, int height, bool floating) {
  if (width <= 0 || height <= 0) {
    width = floating_width_;
    height = floating_height_;
  }
  if (floating) {
    floating_width_ = width;
    floating_height_ = height;
  }
  width_ = width;
  height_ = height;
  configured_ = true;
  if (shown_)
    draw();
  else
    wl_surface_commit(surface_);
}

// ---- scale ---------------------------------------------------------------------------------

// The largest scale of the outputs the window is on; before it is on any, of all of them.
void toplevel::rescale() {
  int s = 0;
  for (const output& o : c_.outputs)
    if (std::find(entered_.begin(), entered_.end(), o.proxy) != entered_.end()) s = std::max(s, o.scale);
  if (s == 0)
    for (const output& o : c_.outputs) s = std::max(s, o.scale);
  s = std::max(s, 1);
  if (s == scale_) return;
  scale_ = s;
  draw();
}

void toplevel::enter(void* data, wl_surface*, wl_output* output) {
  toplevel& t = of(data);
  t.entered_.push_back(output);
  t.rescale();
}

void toplevel::leave(void* data, wl_surface*, wl_output* output) {
  toplevel& t = of(data);
  t.entered_.erase(std::remove(t.entered_.begin(), t.entered_.end(), output), t.entered_.end());
  t.rescale();
}

// ---- the window's first size ---------------------------------------------------------------

// The room the window has: the bounds the compositor gave the toplevel, else the first
// output's size in surface pixels (panels and the like unknown); empty when neither is known.
box toplevel::room() const {
  if (bounds_width_ > 0 && bounds_height_ > 0) return {0, 0, bounds_width_, bounds_height_};
  for (const output& o : c_.outputs)
    if (o.width > 0 && o.height > 0) return {0, 0, o.width / o.scale, o.height / o.scale};
  return {};
}

// Sizes the window, floating, for the room it has with `decorations` round it: the largest
// whole multiple of the picture that fits, scaled down where not even the picture fits (the
// compositor's placement is its own: a toplevel cannot ask for a place). True when the picture
// fits, so that it can be the window's minimum size.
bool toplevel::choose_floating_size(frame_extents decorations) {
  const box r = room();
  if (r.w <= 0 || r.h <= 0) {
    floating_width_ = width;
    floating_height_ = height;
    return true;
  }
  const window_place place = place_window(r, decorations);
  floating_width_ = place.window.w;
  floating_height_ = place.window.h;
  return place.picture_fits;
}

// ---- decorations by the compositor ---------------------------------------------------------

void toplevel::toplevel_configure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                  wl_array* states) {
  toplevel& t = of(data);
  t.pending_width_ = width;
  t.pending_height_ = height;
  t.pending_floating_ = true;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof *state; ++i)
    if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED || state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN)
      t.pending_floating_ = false;
}

void toplevel::toplevel_bounds(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height) {
  toplevel& t = of(data);
  t.bounds_width_ = width;
  t.bounds_height_ = height;
}

void toplevel::surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
  toplevel& t = of(data);
  // The bounds come before the first configure, where the compositor sends them; its own
  // decorations lie outside the window.
  if (!t.configured_) {
    const bool fits = t.choose_floating_size({});
    xdg_toplevel_set_min_size(t.toplevel_, fits ? width : 0, fits ? height : 0);
  }
  xdg_surface_ack_configure(surface, serial);
  t.resized(t.pending_width_, t.pending_height_, t.pending_floating_);
}

void toplevel::make_toplevel() {
  xdg_ = xdg_wm_base_get_xdg_surface(c_.wm_base, surface_);
  xdg_surface_add_listener(xdg_, &xdg_listener, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_);
  xdg_toplevel_add_listener(toplevel_, &toplevel_listener, this);
  xdg_toplevel_set_app_id(toplevel_, "plomet");
  xdg_toplevel_set_title(toplevel_, "plomet");
  decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(c_.decorations, toplevel_);
  zxdg_toplevel_decoration_v1_add_listener(decoration_, &decoration_listener, this);
  zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  wl_surface_commit(surface_);
}

// ---- decorations drawn here ----------------------------------------------------------------

// libdecor binds xdg_wm_base itself, at version 2, for the toplevel it makes, and a compositor
// tells such a toplevel no bounds. A toplevel of the connection's own binding (at version 4
// where offered) is told them before its first configure: one is made for that alone, on a
// surface of its own that is never given a buffer, so never shown, and destroyed before the
// frame is made.
void toplevel::ask_for_bounds() {
  if (xdg_wm_base_get_version(c_.wm_base) < XDG_TOPLEVEL_CONFIGURE_BOUNDS_SINCE_VERSION) return;
  wl_surface* surface = wl_compositor_create_surface(c_.compositor);
  xdg_surface* xdg = xdg_wm_base_get_xdg_surface(c_.wm_base, surface);
  bool configured = false;
  xdg_surface_add_listener(xdg, &probe_xdg_listener, &configured);
  xdg_toplevel* probe = xdg_surface_get_toplevel(xdg);
  xdg_toplevel_add_listener(probe, &probe_listener, this);
  wl_surface_commit(surface);
  for (int i = 0; i < 2 && !configured; ++i)
    if (!round_trip(c_.display)) break;
  xdg_toplevel_destroy(probe);
  xdg_surface_destroy(xdg);
  wl_surface_destroy(surface);
}

void toplevel::decor_reported(libdecor*, libdecor_error, const char* message) {
  if (decorated) decorated->decor_error_ = message ? message : "libdecor gave no reason";
}

void commit_content(libdecor_frame* frame, int content_width, int content_height,
                    libdecor_configuration* configuration) {
  libdecor_state* state = libdecor_state_new(content_width, content_height);
  libdecor_frame_commit(frame, state, configuration);
  libdecor_state_free(state);
}

void toplevel::frame_configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
  toplevel& t = of(data);
  const bool first = !t.configured_;
  int cw = 0, ch = 0;
  const bool given = libdecor_configuration_get_content_size(configuration, frame, &cw, &ch);
  if (!given) {
    cw = t.floating_width_;
    ch = t.floating_height_;
  }
  commit_content(frame, cw, ch, configuration);
  int want_w = cw, want_h = ch;
  if (first) {
    // Only now that a state is committed does libdecor know its decorations: the content's
    // offset in the frame is the title bar above it (and borders as wide as its left one).
    int left = 0, top = 0;
    libdecor_frame_translate_coordinate(frame, 0, 0, &left, &top);
    t.minimum_due_ = t.choose_floating_size({left, left, top, left});
    if (!given) {
      want_w = t.floating_width_;
      want_h = t.floating_height_;
    }
  }
  // libdecor 0.1.1 works the content size out with the decorations of the state the window
  // leaves, not of the one it enters: from fullscreen to maximised it leaves out the title
  // bar, adds it to the geometry it sets, and the compositor ends the connection for a
  // geometry that does not match; into fullscreen the content falls short of the output by
  // the title bar. Asked again after the commit, it knows the new state: the right size.
  int fixed_w = 0, fixed_h = 0;
  if (given && libdecor_configuration_get_content_size(configuration, frame, &fixed_w, &fixed_h)) {
    want_w = fixed_w;
    want_h = fixed_h;
  }
  // The size the window takes, committed before the surface is.
  if (want_w != cw || want_h != ch || first) {
    cw = want_w;
    ch = want_h;
    commit_content(frame, cw, ch, nullptr);
  }
  t.resized(cw, ch, libdecor_frame_is_floating(frame));
}

// libdecor gives the compositor the minimum in window geometry, the title bar included, as
// xdg_toplevel.set_min_size asks. GNOME's compositor (mutter 43) keeps it in the size of the
// surface instead, turned with the difference between the surface and its geometry as it last
// saw them; libdecor's geometry reaches above the surface by the title bar, so a minimum that
// comes with the first buffer, before that difference is known, is taken a title bar too tall,
// and the window opens that much taller than the picture. Given once the first picture has
// shown, the minimum is right there as everywhere else.
void toplevel::take_minimum_size() {
  wl_callback_destroy(first_picture_);
  first_picture_ = nullptr;
  if (!minimum_due_ || closed_) return;
  minimum_due_ = false;
  libdecor_frame_set_min_content_size(frame_, width, height);
  commit_content(frame_, width_, height_, nullptr);
  wl_surface_commit(surface_);
}

support::result<void> toplevel::make_frame() {
  decorated = this;
  decor_ = libdecor_new(c_.display, &decor_interface);
  if (decor_) frame_ = libdecor_decorate(decor_, surface_, &frame_interface, this);
  if (!frame_)
    return support::failed(formatted(texts::decorations_failed,
                                     decor_error_.empty() ? "libdecor could not start" : decor_error_.c_str()));
  libdecor_frame_set_app_id(frame_, "plomet");
  libdecor_frame_set_title(frame_, "plomet");
  libdecor_frame_map(frame_);
  return {};
}

// ---- the operations ------------------------------------------------------------------------

toplevel::~toplevel() {
  if (first_picture_) wl_callback_destroy(first_picture_);
  if (frame_) libdecor_frame_unref(frame_);
  if (decor_) libdecor_unref(decor_);
  if (decorated == this) decorated = nullptr;
  if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (toplevel_) xdg_toplevel_destroy(toplevel_);
  if (xdg_) xdg_surface_destroy(xdg_);
  if (surface_) wl_surface_destroy(surface_);
  // Then the keyboard, the buffers and the connection, as members go.
}

support::result<void> toplevel::open_window(const surface& picture) {
  support::result<void> opened = open(picture);
  if (opened) return {};
  if (!instead_.empty()) return support::failed(instead_);
  return support::failed("cannot open " + named_display(show_outside_) + ": " + opened.reason() + " " + way_out);
}

// Connects to the compositor (WAYLAND_DISPLAY) and makes the window, hidden. The reason of a
// failure is the detail that follows "cannot open the Wayland display "NAME": ".
support::result<void> toplevel::open(const surface& picture) {
  c_.seat_bound = [this](wl_seat* seat) { keys_.listen_to(seat); };
  c_.outputs_changed = [this] { rescale(); };
  if (support::result<void> connected = open_connection(c_); !connected) return connected;
  picture_ = &picture;
  rescale();
  choose_floating_size({});  // until the compositor has said more
  surface_ = wl_compositor_create_surface(c_.compositor);
  wl_surface_add_listener(surface_, &surface_listener, this);
  if (c_.decorations) {
    make_toplevel();
  } else {
    ask_for_bounds();
    if (support::result<void> framed = make_frame(); !framed) return framed;
  }
  // The first configure, which the window needs before it can show anything. libdecor asks
  // for it only after an answer of its own.
  for (int i = 0; i < 3 && !configured_; ++i)
    if (!round_trip(c_.display)) break;
  if (!decor_error_.empty()) return support::failed(formatted(texts::decorations_failed, decor_error_.c_str()));
  if (!configured_)
    return support::failed(broken(c_.display) ? loss(c_.display) : formatted(texts::no_answer, answer_seconds));
  return {};
}

void toplevel::show() {
  if (surface_) shown_ = true;
}

void toplevel::set_title(const char* title) {
  if (frame_) libdecor_frame_set_title(frame_, title);
  if (toplevel_) xdg_toplevel_set_title(toplevel_, title);
}

support::key_news toplevel::take_events() {
  if (!surface_) return support::key_news::nothing;
  const bool read = read_and_dispatch(c_.display);
  if (read && redraw_) draw();  // returns at once while the compositor still holds both buffers
  if (!read || broken(c_.display)) {
    lost_ = loss(c_.display);
    return support::key_news::lost;
  }
  if (!decor_error_.empty()) {
    lost_ = formatted(texts::decorations_failed, decor_error_.c_str());
    return support::key_news::lost;
  }
  if (closed_) return support::key_news::closed;
  if (keys_.take_key_press()) return support::key_news::key;
  return support::key_news::nothing;
}

}  // namespace

std::unique_ptr<backend> make_toplevel(std::string instead, showing shown) {
  return std::make_unique<toplevel>(std::move(instead), shown);
}

}  // namespace graphics::wayland
