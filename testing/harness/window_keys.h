// What a person does at plomet's window and its terminal, and how many key presses of the
// scene it makes: a key counts, in the window or at the terminal; a modifier pressed alone
// does not (Shift, Ctrl, Alt, AltGr, the ISO level shifts, the logo key), nor does the repeat
// of a key held down. One table, and the doing of its steps, for the window tests of each
// display system, whose fixtures look at the layers drawn.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pty_session.h"
#include "scene_probes.h"
#include "x_server.h"

namespace harness {

struct key_step {
  enum kind {
    window,    ///< `key`, a keysym, pressed and let go in the window
    held,      ///< `key`, a keysym, held down in the window for a second: long enough to repeat
    terminal,  ///< `key`, bytes, typed at the terminal
  } how;
  std::string key;
};

struct key_case {
  const char* name;
  std::vector<key_step> steps;
  int counted;  ///< the key presses of the scene they make
};

inline void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

inline const key_case key_cases[] = {
    {"FromTheWindowAndTheTerminal",
     {{key_step::window, "a"}, {key_step::window, "s"}, {key_step::terminal, "ab"}},
     4},
    {"ModifiersAlone",
     {{key_step::window, "Shift_L"},
      {key_step::window, "Control_L"},
      {key_step::window, "Control_R"},
      {key_step::window, "Alt_L"},
      {key_step::window, "ISO_Level3_Shift"},
      {key_step::window, "ISO_Level5_Shift"},
      {key_step::window, "Mode_switch"},
      {key_step::window, "Super_L"}},
     0},
    {"AKeyHeldDown", {{key_step::held, "space"}}, 1},
    {"AModifierHeldDown", {{key_step::held, "Control_L"}}, 0},
};

/// How long a key of a `held` step is held: past the auto-repeat delay of the X server (660 ms)
/// and of weston (400 ms), so that it repeats several times.
inline constexpr int held_ms = 1000;

/// Does the case's steps: its keys pressed, or held, in `window` of the X server `x`, its bytes
/// typed at `terminal`. Fails at the first keysym that no key of the server's keyboard gives.
inline testing::AssertionResult do_steps(const key_case& c, x_server& x, Window window, pty_session& terminal) {
  for (const key_step& step : c.steps) {
    switch (step.how) {
      case key_step::window:
        if (!x.press_key(window, step.key.c_str())) return testing::AssertionFailure() << "no key gives " << step.key;
        break;
      case key_step::held:
        if (!x.hold_key(window, step.key.c_str(), held_ms))
          return testing::AssertionFailure() << "no key gives " << step.key;
        break;
      case key_step::terminal:
        terminal.type(step.key);
        break;
    }
  }
  return testing::AssertionSuccess();
}

/// After `before` key presses of the scene and then the case's steps (do_steps): true
/// when the picture shows the layers of `before + counted` presses and, in `settle_ms`, not
/// the next. `shows(probe)` says whether the probe's pixel shows its layer; `eventually(condition,
/// ms)` polls a condition.
template <class Shows, class Eventually>
testing::AssertionResult shows_layers(const key_case& c, int before, Shows shows, Eventually eventually,
                                      int settle_ms = 300) {
  const int layers = before + c.counted;
  const int drawn = static_cast<int>(std::size(layer_probes));
  if (layers > 0 && !eventually([&] { return shows(layer_probes[layers - 1]); }, 5000))
    return testing::AssertionFailure() << "layer " << layers << " was not drawn";
  if (layers < drawn && eventually([&] { return shows(layer_probes[layers]); }, settle_ms))
    return testing::AssertionFailure() << "layer " << layers + 1 << " was drawn too: more key presses counted than "
                                       << layers;
  return testing::AssertionSuccess();
}

}  // namespace harness
