// The oblique scene: the sampled surface of plomet in an oblique parallel projection, built
// up one layer per key press, with the interpolated point marked on it.
//
// A point with arguments (x, y) and value v is drawn at column 160 + 60 x - 24 y and row
// 320 + 30 y - 15 v: the origin at (160, 320), x to the right, y down and to the left, values
// upward. Grid node (i, j) of spacing 0.5 is at column 160 + 30 i - 12 j, row
// 320 + 15 j - 15 z[i][j]. Reads the globals z, _x, _y and y.
#pragma once

#include <string>
#include <vector>

/// The window's titles for the scene's seven key waits, in order: what the next key draws,
/// and which key of the seven it is; at the last, that the key ends the program.
std::vector<std::string> scene_titles();

/// Waits for a key, then draws the layers below in order, each ending with a key wait.
void graph();

/// Clears the surface and draws the three axes with their arrowheads (white).
void osi();

/// The grid of the domain in the base plane, x and y from 0.5 to 4.5 (green).
void odz();

/// Vertical stalks from the base plane to the value at the 19 nodes on the two axes (magenta).
void znach();

/// The wireframe through all node values, 90 segments along x and 90 along y (blue).
void pov();

/// The point: its construction lines in the base plane (red), a key, then its height and a
/// small circle at the interpolated value (yellow), a key.
void intplot();
