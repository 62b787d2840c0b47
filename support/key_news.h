// What a wait for one key hears from where keys come from: the one type from a window's
// events to getch. The console and the window, which do not see each other, both speak it;
// standard input adds its own failure to it.
#pragma once

namespace support {

/// What a source of keys had to say when it was asked.
enum class key_news {
  nothing,     ///< no key press yet (other events may have been handled)
  key,         ///< a key was pressed
  closed,      ///< the user closed the window, or it was destroyed from outside
  lost,        ///< the connection to the display broke
  unreadable,  ///< standard input could not be read (never a window's news)
};

}  // namespace support
