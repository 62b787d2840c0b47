/*
 * Builds the table of system calls and keeps one changeable copy, shared by all callers.
 */
#include "file_calls.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {

file_calls system_file_calls() {
  // open is variadic, so a lambda gives it the table's fixed signature.
  return {
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      ::write,
      ::fsync,
      ::close,
      ::rename,
      ::unlink,
      ::fchown,
      ::fchmod,
  };
}

file_calls& output_file_calls() {
  static file_calls calls = system_file_calls();
  return calls;
}

}  // namespace support
