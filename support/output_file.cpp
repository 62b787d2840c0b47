#include "output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace support {
namespace {

failure system_failure(int error) { return failed(std::strerror(error)); }

// Where the bytes go: a file replaced through a new one beside it, or written in place.
struct target {
  bool replaced;     // a regular file, or none yet
  std::string path;  // the file itself: a symbolic link's target
  bool exists;       // for a replaced file: whether there is one now
  mode_t mode;       // its permissions, when it exists
};

result<target> find_target(const std::string& path) {
  if (path.empty()) return system_failure(ENOENT);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return system_failure(errno);
    return target{true, path, false, 0};
  }
  if (S_ISDIR(st.st_mode)) return system_failure(EISDIR);
  if (::access(path.c_str(), W_OK) != 0) return system_failure(errno);
  if (!S_ISREG(st.st_mode)) return target{false, path, true, 0};
  std::string file = path;
  struct stat link;
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return system_failure(errno);
    file = resolved;
  }
  return target{true, file, true, static_cast<mode_t>(st.st_mode & 07777)};
}

// A new, empty file beside `file`, open for writing, and its name in `path`; -1 with errno
// set when none can be made.
int create_beside(const std::string& file, std::string& path) {
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  // Short enough for any file system, whatever the length of the name beside it.
  const std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 200);
  const std::string stem = folder + "." + name + "." + std::to_string(::getpid()) + "-";
  for (int n = 0;; ++n) {
    path = stem + std::to_string(n);
    // 0666 as for any new file, less the umask; a replaced file's own mode is set afterwards.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || n == 100) return fd;
  }
}

// A file that may be written but not replaced: its folder is not the writer's.
bool only_in_place(const target& t, int error) { return t.exists && (error == EACCES || error == EPERM); }

// All of `bytes` to `fd`; the errno of a failure, or 0.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

result<void> write_in_place(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return system_failure(errno);
  int error = write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return system_failure(error);
  return {};
}

result<void> write_replacing(const target& t, std::string_view bytes) {
  std::string path;
  const int fd = create_beside(t.path, path);
  if (fd < 0) return only_in_place(t, errno) ? write_in_place(t.path, bytes) : system_failure(errno);
  int error = t.exists && ::fchmod(fd, t.mode) != 0 ? errno : 0;
  if (error == 0) error = write_all(fd, bytes);
  // Written and on the disk before its name is changed, so that the file under FILE is always
  // one whole picture or the other, also after a crash.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(path.c_str(), t.path.c_str()) != 0) error = errno;
  if (error == 0) return {};
  ::unlink(path.c_str());
  return system_failure(error);
}

}  // namespace

result<void> check_output_file(const std::string& path) {
  result<target> t = find_target(path);
  if (!t) return failed(t.reason());
  if (!t.value().replaced) return {};
  std::string beside;
  const int fd = create_beside(t.value().path, beside);
  if (fd < 0) return only_in_place(t.value(), errno) ? result<void>() : system_failure(errno);
  ::close(fd);
  ::unlink(beside.c_str());
  return {};
}

result<void> write_output_file(const std::string& path, std::string_view bytes) {
  result<target> t = find_target(path);
  if (!t) return failed(t.reason());
  return t.value().replaced ? write_replacing(t.value(), bytes) : write_in_place(t.value().path, bytes);
}

}  // namespace support
