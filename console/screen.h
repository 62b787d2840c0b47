// The text screen.
#pragma once

/// Clears the terminal and puts the cursor at the top left. Writes nothing when standard
/// output is not a terminal (a pipe or a file gets only the programs' text), nor to a terminal
/// that cannot clear: TERM unset, empty or "dumb" (a plain teletype, an editor's shell buffer)
/// gets no escape sequence.
void clrscr();
