// What a program wrote to a terminal, read as the terminal would show it, by code that is not
// the program's: the last sixel image, decoded by libsixel's sixel2png; the last image of the
// kitty graphics protocol, its base64 decoded by coreutils' base64 and its PNG by libpng; and
// character cells, laid out as a terminal lays out cursor moves, colours and characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "png_file.h"

namespace harness {

/// The last sixel image in `output` (a DCS ... q string), decoded; `work` is a folder for the
/// decoder's files.
rgb_picture last_sixel(const std::string& output, const std::string& work);

/// The last image of the kitty graphics protocol in `output` (the chunks of one a=T command),
/// decoded from base64 and from the PNG it carries.
rgb_picture last_kitty(const std::string& output, const std::string& work);

/// How many sixel images, and kitty images, `output` holds whole: one whose end has not come
/// yet does not count.
int sixel_count(const std::string& output);
int kitty_count(const std::string& output);

/// One character cell: its character (UTF-8), and the palette indices of its character's
/// colour and of its background, by what SGR 30-37, 90-97, 40-47 and 100-107 mean (-1 where
/// none was set).
struct cell {
  std::string glyph = " ";
  int fg = -1, bg = -1;
};

/// The screen after `output` from its last full clear (CSI 2 J) on, `columns` x `rows` cells:
/// cursor moves (CSI row ; column H), line feeds (to the next line's start), the colours of
/// SGR (0, 39 and 49 reset them), characters; other sequences pass.
std::vector<std::vector<cell>> cells_of(const std::string& output, int columns, int rows);

/// Where `cells`, the top left columns x rows of a screen, do not show the picture of 640 x 480
/// palette indices `pixels` (row by row) as cells must: each cell only colours that the part of
/// the picture under it has (or black), and one other than black wherever that part has one,
/// so that no line fades out and no colour is made up. "" where they do; also where the
/// picture lights too few cells to tell.
std::string cells_misshow(const std::vector<std::vector<cell>>& cells, const std::vector<std::uint8_t>& pixels,
                          int columns, int rows);

}  // namespace harness
