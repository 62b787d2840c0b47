// A file a program writes as a whole, such as a picture: asked for before the work that makes
// it, so that a path that cannot be written is known at once, and written so that a failure
// part of the way (a full disk) leaves the old file as it was rather than a truncated one.
//
// A regular file, or a path where there is no file yet, is written to a new file beside it
// (".NAME.PID-N" in the same folder) that is renamed over it only when it is complete and on
// the disk; the replaced file's permissions carry over. A symbolic link to a regular file has
// its target replaced. Anything else that can be opened for writing (a device such as
// /dev/stdout, a FIFO) cannot be replaced and is written directly; so is a file that may be
// written in a folder that may not (no new file can be made beside it).
#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace support {

/// Whether the file at `path` can be written as write_output_file would write it: an existing
/// one is writable, and for a new file one can be created beside it (one is, and is removed at
/// once). The failure's reason is the system's text ("No such file or directory", "Is a
/// directory", "Permission denied").
result<void> check_output_file(const std::string& path);

/// Writes `bytes` as the whole of the file at `path`. On a failure the reason is the system's
/// text ("No space left on device"); a regular file is then left as it was and nothing is left
/// beside it.
result<void> write_output_file(const std::string& path, std::string_view bytes);

}  // namespace support
