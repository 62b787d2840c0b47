/*
 * Defines the grid, point and value, zero until the program fills them.
 */
#include "globals.h"

float z[core::grid_size][core::grid_size];
float _x, _y;
float y;
