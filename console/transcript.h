// The console's text as a screen shows it: what the programs write and, in between, what the
// user types, in the order a terminal shows them, in code page 866. The text out and the
// reader of coordinates feed it; a window that shows the console subscribes to it.
#pragma once

#include <functional>
#include <string_view>

namespace console::transcript {

/// Adds text to the transcript and hands it to the subscriber.
void add(std::string_view cp866);

/// Replaces the subscriber; an empty function removes it.
void subscribe(std::function<void(std::string_view cp866)> subscriber);

}  // namespace console::transcript
