#include "console_link.h"

#include <utility>

#include "console/asking.h"
#include "console/keyboard.h"
#include "console/process.h"
#include "console/terminal.h"
#include "console/text.h"
#include "console/transcript.h"
#include "graphics/window/terminal_port.h"
#include "graphics/picture/surface_console.h"
#include "graphics/window/window.h"

namespace graphics {
namespace {

class window_keys final : public console::key_source {
 public:
  // The first title before the window is shown, so that it appears with it; after that the
  // picture first, so that the key's frame does not wait behind the title's requests.
  void begin_wait() override {
    const bool first = !shown_once;
    if (first && next_title < titles.size()) set_title(titles[next_title++].c_str());
    show();
    shown_once = true;
    if (!first && next_title < titles.size()) set_title(titles[next_title++].c_str());
  }
  int descriptor() const override { return window_descriptor(); }
  int poll_interval_ms() const override { return graphics::poll_interval_ms(); }
  support::key_news pump() override { return take_events(); }
  bool delivers_keys() const override { return window_has_keys(); }
  const char* lost_message() const override { return graphics::lost_message(); }

  std::vector<std::string> titles;  // for the waits to come
  std::size_t next_title = 0;
  bool shown_once = false;
};

window_keys keys;

class lent_terminal final : public terminal_port {
 public:
  bool is_terminal() const override { return console::terminal::output_is_terminal(); }
  bool writes_utf8() const override { return console::utf8_output(); }
  terminal_size size() const override {
    const console::terminal::window_size s = console::terminal::size();
    return {s.columns, s.rows, s.width, s.height};
  }
  void write(std::string_view bytes) override { console::put_bytes(bytes); }
  asked ask(std::string_view query, answer_reader& reader, int timeout_ms) override {
    switch (console::ask_terminal(
        query, [&](std::string_view bytes, std::string& typed) { return reader.take(bytes, typed); },
        [&](std::string& typed) { reader.finish(typed); }, timeout_ms)) {
      case console::asked::answered: return asked::answered;
      case console::asked::timed_out: return asked::timed_out;
      case console::asked::cannot_ask: break;
    }
    return asked::cannot_ask;
  }
  int resize_descriptor() override { return console::resize_descriptor(); }
  bool take_resizes() override { return console::take_resizes(); }
};

lent_terminal terminal;

}  // namespace

// Replaces the whole queue, dropping titles not yet used.
void title_key_waits(std::vector<std::string> titles) {
  keys.titles = std::move(titles);
  keys.next_title = 0;
}

void link_to_console(surface_console* text) {
  if (text)
    console::transcript::subscribe([text](std::string_view cp866) { picture_changed(text->write(cp866)); });
  console::set_key_source(&keys);
  console::close_at_exit(close_window);
}

terminal_port& console_terminal() { return terminal; }

std::string shown_from_outside(std::string_view value) {
  // from_outside gives it in the output's character set; the console writes code page 866
  // and converts it to that set, so it goes back to code page 866 first.
  return std::string(console::typed_text(console::output_codeset()).to_cp866(console::from_outside(value)));
}

void end_for_lost_display(const char* message) { console::end_now(console::exit_status::no_graphics, message); }

}  // namespace graphics
