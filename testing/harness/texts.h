// The programs' first line, as the tests expect it: code page 866, and UTF-8 for a UTF-8
// locale. The fourth letter of "котoрой" is a Latin o. The ways out that plomet names without
// a display. And texts made of repeats.
#pragma once

#include <string>

namespace harness {

inline const std::string prompt_cp866 =
    "\x82\xA2\xA5\xA4\xA8\xE2\xA5 \xE2\xAE\xE7\xAA\xE3, \xA4\xAB\xEF \xAA\xAE\xE2o\xE0\xAE\xA9 "
    "\xAF\xE0\xAE\xA8\xA7\xA2\xAE\xA4\xA8\xE2\xE1\xEF "
    "\xA8\xAD\xE2\xA5\xE0\xAF\xAE\xAB\xA8\xE0\xAE\xA2\xA0\xAD\xA8\xA5.\n";
inline const std::string prompt_utf8 = "Введите точку, для котoрой производится интерполирование.\n";

/// What plomet's messages about a display it cannot open end with: the ways out.
inline const std::string way_out =
    "(plomet --terminal draws in the terminal; xvfb-run gives a virtual X server; SDL_VIDEODRIVER=dummy runs "
    "without a display)";

/// `text` written `times` times over.
inline std::string repeated(const std::string& text, int times) {
  std::string r;
  for (int i = 0; i < times; ++i) r += text;
  return r;
}

}  // namespace harness
