// The text screen.
#pragma once

/// Clears the terminal and puts the cursor at the top left. Writes nothing when standard
/// output is not a terminal (a pipe or a file gets only the programs' text).
void clrscr();
