#include "globals.h"

float z[10][10];
float _x, _y;
float y;
