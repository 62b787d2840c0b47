/*
 * Builds the picture layer by layer on one shared drawing surface. Only the axes layer clears it,
 * so that layer must come first and the later ones pile up over it. The grid layers place nodes
 * from z and the last one uses _x, _y and y, so all of these must be filled before graph() runs.
 */
#include "graph.h"

#include "console/keyboard.h"
#include "core/extended.h"
#include "graphics/graphics.h"
#include "graphics/picture/surface.h"
#include "plomet/globals.h"

using graphics::to_pixel;

namespace {

// The column and the row of node (i, j) at its value: the column and the base row are
// integers, the value's height is a real number, and the row is truncated toward zero.
int node_column(int i, int j) { return 160 + 30 * i - 12 * j; }
// Node (2, 3) with value 4 lands on row 320 + 45 - 60 = 305.
int node_row(int i, int j) { return to_pixel(static_cast<ext>(320 + 15 * j) - 15.0L * z[i][j]); }

// In intplot every coordinate is a real number stored as a float, then truncated.
int stored(ext coordinate) { return to_pixel(static_cast<float>(coordinate)); }

}  // namespace

std::vector<std::string> scene_titles() {
  const char* const next[] = {"the axes", "the grid of the domain", "the value stalks", "the surface",
                              "the point's construction lines", "the point's height and circle"};
  std::vector<std::string> titles;
  // The bound must match the six entries of next, and their order the key waits in graph().
  for (int key = 1; key <= 6; ++key)
    titles.push_back("plomet - key " + std::to_string(key) + " of 7 draws " + next[key - 1]);
  titles.push_back("plomet - key 7 of 7 ends the program");
  return titles;
}

void graph() {
  getch();
  osi();
  odz();
  znach();
  pov();
  intplot();
}

void osi() {
  cleardevice();
  setcolor(15);
  line(160, 0, 160, 320);
  line(160, 320, 640, 320);
  line(160, 320, 32, 480);
  line(160, 0, 158, 10);
  line(160, 0, 162, 10);
  line(640, 320, 630, 322);
  line(640, 320, 630, 318);
  line(33, 480, 35, 472);
  line(33, 480, 38, 475);
  getch();
}

void odz() {
  setcolor(2);
  for (int t = 15; t <= 135; t += 15) {
    const int a = 12 * (t / 15);
    line(160 - a, 320 + t, 430 - a, 320 + t);
  }
  for (int t = 30; t <= 270; t += 30) line(160 + t, 320, 52 + t, 455);
  getch();
}

void znach() {
  setcolor(5);
  for (int i = 0; i <= 9; ++i)
    for (int j = 0; j <= 9; ++j)
      if (i == 0 || j == 0) {
        const int X = node_column(i, j), B = 320 + 15 * j;
        line(X, B, X, node_row(i, j));
      }
  getch();
}

void pov() {
  setcolor(1);
  for (int i = 0; i <= 9; ++i)
    for (int j = 0; j <= 9; ++j) {
      const int ax = node_column(i, j), ay = node_row(i, j);
      // The edge tests keep i + 1 and j + 1 within the grid.
      if (i != 9) line(ax, ay, node_column(i + 1, j), node_row(i + 1, j));
      if (j != 9) line(ax, ay, node_column(i, j + 1), node_row(i, j + 1));
    }
  getch();
}

void intplot() {
  // Named yy because y is the global interpolated value, needed for the height below.
  const ext x = _x, yy = _y;
  const float U = static_cast<float>(60.0L * x + 160.0L - 24.0L * yy);
  const float V = static_cast<float>(30.0L * yy + 320.0L);
  const int u = to_pixel(U), v = to_pixel(V);
  setcolor(4);
  line(stored(60.0L * x + 160.0L), 320, u, v);
  line(stored(160.0L - 24.0L * yy), v, stored((160.0L - 24.0L * yy) + 60.0L * x), v);
  getch();
  const int top = stored(static_cast<ext>(V) - 15.0L * y);
  // Drawn before the colour changes, so the height keeps colour 4; the circle then goes over its
  // top end.
  line(u, v, u, top);
  setcolor(14);
  circle(u, top, 2);
  getch();
}
