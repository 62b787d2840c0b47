#include "screen.h"

#include <cstdio>

#include <unistd.h>

void clrscr() {
  if (isatty(STDOUT_FILENO)) std::fputs("\033[H\033[2J", stdout);
}
