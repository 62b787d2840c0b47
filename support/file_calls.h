// The system calls with which output_file (output_file.h) opens, writes, renames and removes
// files, as one table of functions: the system's own, unless a test puts others in their
// place, to make one fail as a file system or the kernel would (a full disk, a rename that is
// refused) or to see in what order they are made. The calls that only look (stat, lstat,
// readlink, access) are not in it: a test shows them real files.
#pragma once

#include <cstddef>

#include <sys/types.h>

namespace support {

struct file_calls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
};

/// The system's own calls.
file_calls system_file_calls();

/// The calls output_file makes from now on: system_file_calls() until a test changes them.
file_calls& output_file_calls();

}  // namespace support
