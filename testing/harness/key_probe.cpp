// Waits for keys as the programs do, and says so: "ready", then "key N" after each one.
#include <cstdio>
#include <cstdlib>

#include "console/keyboard.h"
#include "console/process.h"

int main(int argc, char** argv) {
  console::take_charge("key_probe");
  int keys = argc > 1 ? std::atoi(argv[1]) : 1;
  std::printf("ready\n");
  for (int n = 1; n <= keys; ++n) {
    getch();
    std::printf("key %d\n", n);
  }
  std::fflush(stdout);
  return 0;
}
