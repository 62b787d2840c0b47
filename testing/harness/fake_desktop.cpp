#include "fake_desktop.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <list>
#include <map>
#include <string_view>
#include <vector>

#include <unistd.h>
#include <wayland-server.h>

#include "fake_compositor.h"
#include "xdg-shell-server-protocol.h"

namespace harness {
namespace {

// The desktop: one output, whose usable part below a top bar is what a new toplevel is told to
// fit, where its binding of xdg_wm_base is recent enough to be told (version 4).
constexpr int output_width = fake_compositor::output_width, output_height = fake_compositor::output_height;
constexpr int bounds_width = fake_compositor::bounds_width, bounds_height = fake_compositor::bounds_height;
// A window that covers this share of the bounds or more as it is first shown is maximised.
constexpr double maximise_share = 0.8;

// The desktop keeps a toplevel's minimum size as GNOME's compositor does: in the size of the
// surface, not of the window geometry. It turns a minimum given in window geometry into one of
// the surface with the difference between the surface and its geometry as the last shown
// buffer had it, so a minimum that comes with the first buffer is taken as it is. Where the
// geometry reaches outside the surface (a title bar in a subsurface above it), that first
// minimum is larger than meant by the title bar, and the window is made that much taller as it
// is first shown. A minimum given once the window shows is right.

// What became of a toplevel, as the report says it.
struct toplevel_record {
  int version = 0;
  bool shown = false;
  int buffer_width = 0, buffer_height = 0;
  int geometry_width = 0, geometry_height = 0;
  int minimum_width = 0, minimum_height = 0;  // in window geometry, as the desktop holds it
  bool maximised = false;
};

// A wl_surface, and the toplevel it is, where it is one.
struct surface_state {
  wl_resource* xdg = nullptr;       // its xdg_surface
  wl_resource* toplevel = nullptr;  // its xdg_toplevel
  std::size_t record = 0;           // the toplevel's record
  bool configured = false;          // sent its first configure
  bool maximise_sent = false;
  bool buffer_pending = false;
  int pending_width = 0, pending_height = 0;
  int geometry_width = 0, geometry_height = 0;
  bool minimum_pending = false;
  int pending_minimum_width = 0, pending_minimum_height = 0;  // in window geometry
  int minimum_width = 0, minimum_height = 0;                  // of the surface
  // The surface less its geometry as last shown: what the surface has outside the geometry
  // (negative where the geometry reaches outside the surface).
  int outside_width = 0, outside_height = 0;
};

class desktop;

// What a global's binding needs: the desktop and the interface.
struct global_data {
  desktop* d;
  const wl_interface* interface;
  int version;
};

class desktop {
 public:
  explicit desktop(std::string report) : report_(std::move(report)) {}

  void start(wl_display* display) {
    display_ = display;
    wl_display_init_shm(display);
    for (auto [interface, version] : {std::pair{&wl_compositor_interface, 4}, {&wl_subcompositor_interface, 1},
                                      {&wl_output_interface, 2}, {&xdg_wm_base_interface, 4}}) {
      globals_.push_back({this, interface, version});
      wl_global_create(display, interface, version, &globals_.back(), bind);
    }
    write_report();
  }

 private:
  static void bind(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    auto& g = *static_cast<global_data*>(data);
    wl_resource* r = g.d->make(client, g.interface, static_cast<int>(version), id);
    if (r && g.interface == &wl_output_interface) {
      wl_output_send_geometry(r, 0, 0, 380, 265, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake", "desktop",
                              WL_OUTPUT_TRANSFORM_NORMAL);
      wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, output_width, output_height, 60000);
      wl_output_send_scale(r, 1);
      wl_output_send_done(r);
    }
  }

  wl_resource* make(wl_client* client, const wl_interface* interface, int version, std::uint32_t id) {
    wl_resource* r = wl_resource_create(client, interface, version, id);
    if (r) wl_resource_set_dispatcher(r, dispatch, nullptr, this, gone);
    return r;
  }

  // Every request of every object comes here; the objects a request makes get the same
  // dispatcher, and a request named destroy destroys its object.
  static int dispatch(const void*, void* target, std::uint32_t, const wl_message* message, wl_argument* args) {
    auto* resource = static_cast<wl_resource*>(target);
    desktop& d = *static_cast<desktop*>(wl_resource_get_user_data(resource));
    std::vector<wl_resource*> made;
    int arg = 0;
    for (const char* c = message->signature; *c; ++c) {
      if (*c == '?' || (*c >= '0' && *c <= '9')) continue;
      if (*c == 'n')
        made.push_back(d.make(wl_resource_get_client(resource), message->types[arg], wl_resource_get_version(resource),
                              args[arg].n));
      ++arg;
    }
    d.request(resource, message->name, args, made);
    if (std::string_view(message->name) == "destroy") wl_resource_destroy(resource);
    return 0;
  }

  static void gone(wl_resource* r) { static_cast<desktop*>(wl_resource_get_user_data(r))->forget(r); }

  void request(wl_resource* r, std::string_view name, wl_argument* args, const std::vector<wl_resource*>& made) {
    const std::string_view of = wl_resource_get_class(r);
    if (of == "wl_surface") {
      surface_state& s = surfaces_[r];
      if (name == "attach") {
        wl_resource* buffer = args[0].o ? reinterpret_cast<wl_resource*>(args[0].o) : nullptr;
        s.buffer_pending = buffer != nullptr;
        if (wl_shm_buffer* shm = buffer ? wl_shm_buffer_get(buffer) : nullptr) {
          s.pending_width = wl_shm_buffer_get_width(shm);
          s.pending_height = wl_shm_buffer_get_height(shm);
        }
        // As good as copied at once: the client may draw in it again.
        if (buffer) wl_buffer_send_release(buffer);
      } else if (name == "frame" && !made.empty() && made[0]) {
        wl_callback_send_done(made[0], 0);
        wl_resource_destroy(made[0]);
      } else if (name == "commit") {
        committed(s);
      }
    } else if (of == "xdg_wm_base" && name == "get_xdg_surface" && !made.empty() && made[0]) {
      const auto surface = reinterpret_cast<wl_resource*>(args[1].o);
      surfaces_[surface].xdg = made[0];
      xdg_to_surface_[made[0]] = surface;
    } else if (of == "xdg_surface") {
      const auto surface = xdg_to_surface_.find(r);
      if (surface == xdg_to_surface_.end()) return;
      surface_state& s = surfaces_[surface->second];
      if (name == "get_toplevel" && !made.empty() && made[0]) {
        s.toplevel = made[0];
        s.record = records_.size();
        records_.push_back({wl_resource_get_version(made[0])});
        write_report();
      } else if (name == "set_window_geometry") {
        s.geometry_width = args[2].i;
        s.geometry_height = args[3].i;
      }
    } else if (of == "xdg_toplevel" && name == "set_min_size") {
      for (auto& [surface, s] : surfaces_)
        if (s.toplevel == r) {
          s.minimum_pending = true;
          s.pending_minimum_width = args[0].i;
          s.pending_minimum_height = args[1].i;
        }
    }
  }

  // A surface's state applied: the first configure of a toplevel, the buffer it shows.
  void committed(surface_state& s) {
    if (!s.toplevel) return;
    toplevel_record& t = records_[s.record];
    if (s.minimum_pending) {
      s.minimum_pending = false;
      const bool none = s.pending_minimum_width <= 0 || s.pending_minimum_height <= 0;
      s.minimum_width = none ? 0 : s.pending_minimum_width + s.outside_width;
      s.minimum_height = none ? 0 : s.pending_minimum_height + s.outside_height;
      if (t.shown && !s.buffer_pending) {
        report_minimum(s, t);
        write_report();
      }
    }
    if (!s.configured) {
      s.configured = true;
      if (wl_resource_get_version(s.toplevel) >= XDG_TOPLEVEL_CONFIGURE_BOUNDS_SINCE_VERSION)
        xdg_toplevel_send_configure_bounds(s.toplevel, bounds_width, bounds_height);
      configure(s, 0, 0, false);
      return;
    }
    if (!s.buffer_pending) return;
    s.buffer_pending = false;
    const bool first = !t.shown;
    t.shown = true;
    t.buffer_width = s.pending_width;
    t.buffer_height = s.pending_height;
    t.geometry_width = s.geometry_width ? s.geometry_width : s.pending_width;
    t.geometry_height = s.geometry_height ? s.geometry_height : s.pending_height;
    s.outside_width = t.buffer_width - t.geometry_width;
    s.outside_height = t.buffer_height - t.geometry_height;
    report_minimum(s, t);
    if (!s.maximise_sent && static_cast<double>(t.geometry_width) * t.geometry_height >=
                                maximise_share * bounds_width * bounds_height) {
      s.maximise_sent = t.maximised = true;
      configure(s, bounds_width, bounds_height, true);
    } else if (first && (t.buffer_width < s.minimum_width || t.buffer_height < s.minimum_height)) {
      // Placed at its minimum size, as the desktop holds it.
      configure(s, std::max(t.buffer_width, s.minimum_width) - s.outside_width,
                std::max(t.buffer_height, s.minimum_height) - s.outside_height, false);
    }
    write_report();
  }

  // The minimum as the report gives it, in window geometry.
  static void report_minimum(const surface_state& s, toplevel_record& t) {
    t.minimum_width = s.minimum_width ? s.minimum_width - s.outside_width : 0;
    t.minimum_height = s.minimum_height ? s.minimum_height - s.outside_height : 0;
  }

  void configure(surface_state& s, int width, int height, bool maximised) {
    wl_array states;
    wl_array_init(&states);
    if (maximised) *static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))) = XDG_TOPLEVEL_STATE_MAXIMIZED;
    *static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t))) = XDG_TOPLEVEL_STATE_ACTIVATED;
    xdg_toplevel_send_configure(s.toplevel, width, height, &states);
    wl_array_release(&states);
    xdg_surface_send_configure(s.xdg, wl_display_next_serial(display_));
  }

  void forget(wl_resource* r) {
    const std::string_view of = wl_resource_get_class(r);
    if (of == "wl_surface") {
      surfaces_.erase(r);
    } else if (of == "xdg_surface") {
      const auto surface = xdg_to_surface_.find(r);
      if (surface == xdg_to_surface_.end()) return;
      if (const auto s = surfaces_.find(surface->second); s != surfaces_.end()) s->second = {};
      xdg_to_surface_.erase(surface);
    } else if (of == "xdg_toplevel") {
      for (auto& [surface, s] : surfaces_)
        if (s.toplevel == r) s.toplevel = nullptr;
    }
  }

  // One line for each toplevel, in the order they were made, written whole and renamed into
  // place, so that a reader never sees half of it.
  void write_report() {
    const std::string part = report_ + ".part";
    {
      std::ofstream out(part);
      for (const toplevel_record& t : records_) {
        out << "version " << t.version;
        if (t.shown)
          out << ", buffer " << t.buffer_width << "x" << t.buffer_height << ", window " << t.geometry_width << "x"
              << t.geometry_height << (t.maximised ? ", maximised" : ", floating") << ", minimum "
              << t.minimum_width << "x" << t.minimum_height;
        else
          out << ", never shown";
        out << "\n";
      }
    }
    std::rename(part.c_str(), report_.c_str());
  }

  std::string report_;
  wl_display* display_ = nullptr;
  std::list<global_data> globals_;
  std::map<wl_resource*, surface_state> surfaces_;
  std::map<wl_resource*, wl_resource*> xdg_to_surface_;
  std::vector<toplevel_record> records_;
};

}  // namespace

void serve_desktop(int listening, const std::string& report) {
  wl_log_set_handler_server([](const char*, va_list) {});
  wl_display* display = wl_display_create();
  desktop d(report);
  d.start(display);
  if (wl_display_add_socket_fd(display, listening) != 0) _exit(1);
  wl_display_run(display);
  _exit(0);
}

}  // namespace harness
