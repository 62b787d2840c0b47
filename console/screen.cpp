/*
 * Clears the screen through stdio's buffer, so the sequence keeps its place among other stdio
 * text.
 */
#include "screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

void clrscr() {
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) return;
  if (isatty(STDOUT_FILENO)) std::fputs("\033[H\033[2J", stdout);
}
