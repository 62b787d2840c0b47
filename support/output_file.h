// A file a program writes as a whole at the end of some work, such as a picture: asked for
// before the work, so that a path that cannot be written is known at once, and written so that
// a failure part of the way (a full disk, the file size limit) leaves the old file as it was
// rather than a truncated one, wherever the system lets it be replaced.
//
// Which file: a symbolic link is followed, a dangling one too, to the end of its chain; the
// file there is the one written, and the links stay as they are. Then:
//   - a regular file, or a name where there is no file yet, is written to a new file beside it
//     (".NAME.PID-N" in the same folder), which is put on the disk, closed and renamed over it
//     only when it is complete. The replaced file's permissions carry over, and its owner and
//     group where the writer may give them (the owner: as root; the group: one of the
//     writer's). Every signal that can be held waits while that new file exists, so that no
//     way out but SIGKILL leaves it behind.
//   - such a file that may be written but not replaced is written in place, truncated first,
//     and a failure part of the way then leaves it incomplete: when no new file can be made in
//     its folder (the folder is not the writer's), or when the system refuses the rename (a
//     file of another user in a sticky folder such as /tmp, a file that is a mount point, as a
//     bind mount makes it).
//   - the file that standard output or standard error is open for writing on (/dev/stdout,
//     or the file of `>out`) is written through that descriptor, after what the program wrote
//     there.
//   - anything else (a device, a FIFO) is written in place. A FIFO is written only when a
//     process has it open for reading at the end: no open waits for a reader.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "result.h"

namespace support {

/// True when `a` and `b` name one file: the same path, or paths that lead to the same file
/// (through symbolic links, hard links, "." and ".."), or, where there is no file yet, to the
/// same name in the same folder.
bool names_one_file(const std::string& a, const std::string& b);

class output_file {
 public:
  /// Checks that the file at `path` can be written as write() will write it: an existing one
  /// opens for writing (a FIFO or a device is not opened, only its permission checked), and
  /// for a new one, or one to replace, a file can be created beside it (one is, and removed at
  /// once). From then on it keeps a file descriptor for the write, so that a program left with
  /// none by the work in between still writes its file, and one that has none to spare fails
  /// here. The failure's reason is the system's text ("No such file or directory", "Is a
  /// directory", "Permission denied", "Too many open files").
  static result<output_file> open(std::string path);

  output_file(output_file&& other) noexcept;
  output_file& operator=(output_file&&) = delete;
  ~output_file();

  /// The path it was opened with.
  const std::string& path() const { return path_; }

  /// Writes `bytes` as the whole of the file, as the header says. On a failure the
  /// reason is the system's text ("No space left on device", "File too large"), or "no
  /// process has the FIFO open for reading"; a file that could be replaced is then left as it
  /// was, and nothing is left beside it.
  result<void> write(std::string_view bytes);

 private:
  output_file(std::string path, int reserved) : path_(std::move(path)), reserved_(reserved) {}

  std::string path_;
  int reserved_;  // the descriptor kept for the write, -1 once it is used
};

}  // namespace support
