/*
 * Works out from the bytes sent to a terminal what it would show. Sixel and kitty pictures are
 * counted when whole, and the last one is decoded through files in a work folder; text is replayed
 * onto a grid of cells, which can then be held against the 640 x 480 palette pixels it stands for.
 * The grid keeps colours as palette indices, -1 being the terminal's default, so that both sides
 * of that comparison use the same numbers.
 */
#include "terminal_output.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <utility>

#include "png_file.h"
#include "process.h"

namespace harness {
namespace {

// The palette index that SGR colour code `n` (0..7, the terminal's order: red before blue)
// names in plomet's palette (blue before red), bright when `bright`.
int palette_index(int n, bool bright) {
  // The two orders differ by swapping the lowest and highest of three bits: code 3 (011) is index
  // 6 (110), and bright code 1 is 4 + 8 = 12.
  static constexpr int of_terminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return of_terminal[n] + (bright ? 8 : 0);
}

rgb_picture failed(std::string why) {
  rgb_picture p;
  p.error = std::move(why);
  return p;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Where the picture that starts at `at` ends, npos while the terminal has not had all of it:
// a sixel image at its string terminator; a kitty image at the terminator of its last chunk
// (the one without m=1).
std::size_t end_of_sixel(const std::string& output, std::size_t at) {
  const std::size_t end = output.find("\x1b\\", at);
  // The 2 steps over the terminator; npos is returned as it is, since adding to it would wrap
  // round to 1.
  return end == std::string::npos ? end : end + 2;
}

std::size_t end_of_kitty(const std::string& output, std::size_t at) {
  for (;;) {
    const std::size_t semicolon = output.find(';', at), end = output.find("\x1b\\", at);
    if (semicolon == std::string::npos || end == std::string::npos) return std::string::npos;
    if (output.substr(at, semicolon - at).find("m=1") == std::string::npos) return end + 2;
    at = output.find("\x1b_G", end);
    if (at == std::string::npos) return at;
  }
}

// How many pictures that begin with `start` the output holds whole.
int count_of(const std::string& output, const std::string& start,
             std::size_t (*end_of)(const std::string&, std::size_t)) {
  int n = 0;
  // Goes on one byte after each start, not at the picture's end, so one that was cut short adds
  // nothing and does not stop the count.
  for (std::size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1))
    n += end_of(output, at) != std::string::npos;
  return n;
}

}  // namespace

int sixel_count(const std::string& output) { return count_of(output, "\x1bP0;1;0q", end_of_sixel); }
int kitty_count(const std::string& output) { return count_of(output, "\x1b_Ga=T,", end_of_kitty); }

rgb_picture last_sixel(const std::string& output, const std::string& work) {
  // Takes the last start even if its picture is unfinished: that gives an error, not an earlier
  // picture.
  const std::size_t start = output.rfind("\x1bP");
  const std::size_t end = start == std::string::npos ? start : output.find("\x1b\\", start);
  if (end == std::string::npos) return failed("no whole sixel image in the output");
  const std::string six = work + "/last.six", png = work + "/last-sixel.png";
  write_file(six, output.substr(start, end + 2 - start));
  const outcome o = run(SIXEL2PNG, "", {}, {"-i", six, "-o", png});
  if (o.status != 0) return failed("sixel2png: " + o.err);
  return read_png_picture(png);
}

rgb_picture last_kitty(const std::string& output, const std::string& work) {
  std::size_t at = output.rfind("\x1b_Ga=T,");
  if (at == std::string::npos) return failed("no kitty image in the output");
  std::string base64;
  for (;;) {
    const std::size_t semicolon = output.find(';', at), end = output.find("\x1b\\", at);
    // A semicolon beyond the terminator belongs to something later, so this command has no
    // payload.
    if (semicolon == std::string::npos || end == std::string::npos || semicolon > end)
      return failed("a kitty command without its payload");
    // The 3 steps over ESC _ G: from ESC _ G a=T,m=1;AAAA the keys are "a=T,m=1" and the payload
    // is "AAAA".
    const std::string keys = output.substr(at + 3, semicolon - at - 3);
    base64 += output.substr(semicolon + 1, end - semicolon - 1);
    if (keys.find("m=1") == std::string::npos) break;
    at = output.find("\x1b_G", end);
    if (at == std::string::npos) return failed("the kitty image's chunks stop before its last");
  }
  const std::string png = work + "/last-kitty.png";
  const outcome o = run("/usr/bin/base64", base64, {}, {"-d"});
  if (o.status != 0) return failed("base64: " + o.err);
  write_file(png, o.out);
  return read_png_picture(png);
}

std::vector<std::vector<cell>> cells_of(const std::string& output, int columns, int rows) {
  std::vector<std::vector<cell>> screen(static_cast<std::size_t>(rows), std::vector<cell>(static_cast<std::size_t>(columns)));
  // Only what follows the last clearing of the screen is replayed, or the whole output when there
  // was none.
  const std::size_t clear = output.rfind("\x1b[2J");
  std::size_t at = clear == std::string::npos ? 0 : clear + 4;
  int row = 0, column = 0, fg = -1, bg = -1;
  while (at < output.size()) {
    const auto c = static_cast<unsigned char>(output[at]);
    if (c == 0x1b && at + 1 < output.size() && output[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < output.size() && !(output[end] >= 0x40 && output[end] <= 0x7e)) ++end;
      if (end >= output.size()) break;
      const std::string parameters = output.substr(at + 2, end - at - 2);
      std::vector<int> n;
      // Running p up to the size itself makes an empty list one 0, so ESC [ m resets colours as
      // ESC [ 0 m does. An empty or non-numeric parameter also counts as 0.
      for (std::size_t p = 0; p <= parameters.size();) {
        const std::size_t semicolon = std::min(parameters.find(';', p), parameters.size());
        const std::string one = parameters.substr(p, semicolon - p);
        n.push_back(!one.empty() && one.find_first_not_of("0123456789") == std::string::npos ? std::stoi(one) : 0);
        p = semicolon + 1;
      }
      if (output[end] == 'H') {
        // The terminal counts from 1, and a missing or zero number means 1: ESC [ 5 ; 10 H gives
        // row 4, column 9, and ESC [ H the top left.
        row = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
        column = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
      } else if (output[end] == 'm') {
        // Codes take effect from left to right, so 0;31 resets and then sets the foreground to 4;
        // codes not listed change nothing.
        for (int code : n) {
          if (code == 0) fg = bg = -1;
          else if (code == 39) fg = -1;
          else if (code == 49) bg = -1;
          else if (code >= 30 && code <= 37) fg = palette_index(code - 30, false);
          else if (code >= 90 && code <= 97) fg = palette_index(code - 90, true);
          else if (code >= 40 && code <= 47) bg = palette_index(code - 40, false);
          else if (code >= 100 && code <= 107) bg = palette_index(code - 100, true);
        }
      }
      at = end + 1;
      continue;
    }
    if (c == 0x1b && at + 1 < output.size() && (output[at + 1] == 'P' || output[at + 1] == '_')) {
      const std::size_t end = output.find("\x1b\\", at + 1);  // a picture, to its end
      at = end == std::string::npos ? output.size() : end + 2;
      continue;
    }
    if (c == 0x1b) {  // another escape sequence of two bytes (ESC 7, ESC 8)
      at += 2;
      continue;
    }
    if (c < 0x20) {
      if (c == '\r') column = 0;
      if (c == '\n') ++row, column = 0;  // after the terminal's CR, or in a screen's lines
      ++at;
      continue;
    }
    // The first byte of a UTF-8 character tells its length: 0xE2 begins one of three bytes. Each
    // character takes one column.
    std::size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
    // A character outside the grid is dropped, but the column still moves on, without wrapping to
    // the next row.
    if (row >= 0 && row < rows && column >= 0 && column < columns)
      screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = {output.substr(at, length), fg, bg};
    ++column;
    at += length;
  }
  return screen;
}

std::string cells_misshow(const std::vector<std::vector<cell>>& cells, const std::vector<std::uint8_t>& pixels,
                          int columns, int rows) {
  if (columns <= 0 || rows <= 0 || static_cast<int>(cells.size()) < rows) return "no cells";
  int differ = 0;
  std::string first;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      std::set<int> under;
      // Collects the palette indices under the cell. With 25 rows, row 1 covers pixel rows 19 to
      // 37; the max keeps at least one pixel row or column when the grid is finer than the
      // picture.
      for (int y = r * 480 / rows; y < std::max((r + 1) * 480 / rows, r * 480 / rows + 1); ++y)
        for (int x = c * 640 / columns; x < std::max((c + 1) * 640 / columns, c * 640 / columns + 1); ++x)
          under.insert(pixels[static_cast<std::size_t>(y * 640 + x)]);
      const cell& shown = cells[static_cast<std::size_t>(r)].at(static_cast<std::size_t>(c));
      // A space shows its background alone; other glyphs count as showing both colours.
      std::set<int> colours = {shown.bg};
      if (shown.glyph != " ") colours.insert(shown.fg);
      const bool lit = under.size() > 1 || !under.count(0);
      // The default colour fails, since its look is unknown, and so does an all-black cell over
      // lit pixels. Black is otherwise allowed anywhere, while another colour must occur
      // underneath: over {0, 4}, a space on 4 passes and a glyph in 2 fails. Colours underneath
      // that the cell leaves out are no error.
      bool ok = !colours.count(-1) && (!lit || colours.size() > 1 || !colours.count(0));
      for (int colour : colours) ok = ok && (colour == 0 || under.count(colour) > 0);
      // Every wrong cell is counted, but only the first three are described, to keep the message
      // short.
      if (!ok && differ++ < 3) {
        first += " (" + std::to_string(c) + ", " + std::to_string(r) + ") shows \"" + shown.glyph + "\" in";
        for (int colour : colours) first += " " + std::to_string(colour);
        first += " over";
        for (int colour : under) first += " " + std::to_string(colour);
      }
    }
  return differ == 0 ? "" : std::to_string(differ) + " cells wrong:" + first;
}

}  // namespace harness
