#include "output_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_calls.h"

namespace support {
namespace {

file_calls& calls() { return output_file_calls(); }

failure system_failure(int error) { return failed(std::strerror(error)); }

// The folder part of `path` with its final slash ("" for a name in the current folder), and
// the name after it.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}
std::string name_of(const std::string& path) { return path.substr(folder_of(path).size()); }

// The end of the chain of symbolic links that starts at `path`: the path of the file there, or
// of the name where there is no file yet (a dangling link's target). No longer a chain than
// the kernel follows.
result<std::string> end_of_links(std::string path) {
  for (int links = 0;; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      return system_failure(errno);
    }
    if (!S_ISLNK(st.st_mode)) return path;
    if (links == 40) return system_failure(ELOOP);
    char text[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
    if (n < 0) return system_failure(errno);
    if (n == sizeof text) return system_failure(ENAMETOOLONG);
    const std::string to(text, static_cast<std::size_t>(n));
    path = !to.empty() && to.front() == '/' ? to : folder_of(path) + to;
  }
}

// True when `fd` is open for writing on the file `st` describes.
bool writes_on(int fd, const struct stat& st) {
  struct stat open;
  if (::fstat(fd, &open) != 0 || open.st_dev != st.st_dev || open.st_ino != st.st_ino) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

// Where the bytes go, and how.
struct target {
  enum { replaced, in_place, standard } how;
  std::string path;  // replaced: the end of the links, where the new file goes; in_place: as given
  bool exists;
  struct stat st;  // when it exists
  int fd;          // standard: standard output's or standard error's descriptor
};

result<target> find_target(const std::string& path) {
  if (path.empty()) return system_failure(ENOENT);
  target t{target::replaced, path, true, {}, -1};
  // Through the links, as an open would go: the kernel refuses those it would not follow.
  if (::stat(path.c_str(), &t.st) != 0) {
    if (errno != ENOENT) return system_failure(errno);
    t.exists = false;
  }
  if (t.exists) {
    if (S_ISDIR(t.st.st_mode)) return system_failure(EISDIR);
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
      if (writes_on(fd, t.st)) {
        t.how = target::standard;
        t.fd = fd;
        return t;
      }
    // A device or a FIFO is opened by the path given: a link to it may be one of the kernel's
    // own (/dev/fd/N), whose text is no path.
    if (!S_ISREG(t.st.st_mode)) {
      t.how = target::in_place;
      return t;
    }
  }
  result<std::string> file = end_of_links(path);
  if (!file) return failed(file.reason());
  t.path = std::move(file.value());
  return t;
}

// Every signal that can be held waits while one lives, in this thread, and is delivered when
// it ends.
class signals_held {
 public:
  signals_held() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~signals_held() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;

 private:
  sigset_t before_;
};

// A new, empty file beside `file`, open for writing, and its name in `path`; -1 with errno
// set when none can be made.
int create_beside(const std::string& file, std::string& path) {
  // Short enough for any file system, whatever the length of the name beside it.
  const std::string stem =
      folder_of(file) + "." + name_of(file).substr(0, 200) + "." + std::to_string(::getpid()) + "-";
  for (int n = 0;; ++n) {
    path = stem + std::to_string(n);
    // 0666 as for any new file, less the umask; a replaced file's own mode is set afterwards.
    const int fd = calls().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || n == 100) return fd;
  }
}

// All of `bytes` to `fd`; the errno of a failure, or 0.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = calls().write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

result<void> written_or(int error) {
  if (error != 0) return system_failure(error);
  return {};
}

result<void> write_in_place(const target& t, std::string_view bytes) {
  const bool regular = S_ISREG(t.st.st_mode);
  // Without waiting: a FIFO without a reader fails at once instead of waiting for one.
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (regular ? O_TRUNC : 0);
  const int fd = calls().open(t.path.c_str(), flags, 0);
  if (fd < 0) {
    if (errno == ENXIO && S_ISFIFO(t.st.st_mode)) return failed("no process has the FIFO open for reading");
    return system_failure(errno);
  }
  // Then written as any file is: at the pace of the FIFO's reader.
  const int status = ::fcntl(fd, F_GETFL);
  int error = status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1 ? errno : 0;
  if (error == 0) error = write_all(fd, bytes);
  if (calls().close(fd) != 0 && error == 0) error = errno;
  return written_or(error);
}

// The replaced file's owner and group where the writer may give them, then its permissions
// (after them: a change of owner clears the set-user-ID bit). The errno of a failure to set
// the permissions, or 0.
int take_over_owner_and_mode(int fd, const struct stat& st) {
  if (calls().fchown(fd, st.st_uid, st.st_gid) != 0) calls().fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  return calls().fchmod(fd, st.st_mode & 07777) != 0 ? errno : 0;
}

// What replacing a file came to: its errno, or 0; and whether the system refused to let the
// file be replaced though it may be written (then it is written in place).
struct replacing {
  int error;
  bool refused;
};

// A file that may be written but not replaced: no new file may be made in its folder (EACCES,
// EPERM), or the rename over it is refused, as for another user's file in a sticky folder
// (EPERM) or a mount point (EBUSY).
bool may_not_replace(const target& t, int error) {
  return t.exists && (error == EACCES || error == EPERM || error == EBUSY);
}

// The new file beside, renamed over t's when it is whole; nothing is left beside either way.
replacing replace(const target& t, std::string_view bytes) {
  const signals_held held;
  std::string beside;
  const int fd = create_beside(t.path, beside);
  if (fd < 0) return {errno, may_not_replace(t, errno)};
  int error = t.exists ? take_over_owner_and_mode(fd, t.st) : 0;
  if (error == 0) error = write_all(fd, bytes);
  // On the disk before its name changes, and closed (a write error that only the close
  // reports, as on NFS, known) before that: the file under the name is always one whole
  // picture or the other, also after a crash.
  if (error == 0 && calls().fsync(fd) != 0) error = errno;
  if (calls().close(fd) != 0 && error == 0) error = errno;
  bool refused = false;
  if (error == 0) {
    if (calls().rename(beside.c_str(), t.path.c_str()) == 0) return {0, false};
    error = errno;
    refused = may_not_replace(t, error);
  }
  calls().unlink(beside.c_str());
  return {error, refused};
}

// Checks that t's file can be written as output_file::write writes it.
result<void> check(const target& t) {
  switch (t.how) {
    case target::standard:
      return {};
    case target::in_place:
      // Not opened: that would wake a FIFO's reader, or do what opening a device does.
      return written_or(::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0 ? errno : 0);
    case target::replaced:
      break;
  }
  if (t.exists) {  // it may have to be written in place
    const int fd = calls().open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) return system_failure(errno);
    calls().close(fd);
  }
  const signals_held held;
  std::string beside;
  const int fd = create_beside(t.path, beside);
  if (fd < 0) return written_or(may_not_replace(t, errno) ? 0 : errno);
  calls().close(fd);
  calls().unlink(beside.c_str());
  return {};
}

// What a path names: a file's device and inode, or, where there is none yet, its folder's and
// the name in it.
struct identity {
  dev_t device;
  ino_t inode;
  std::string name;
  bool operator==(const identity&) const = default;
};

std::optional<identity> identity_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return identity{st.st_dev, st.st_ino, ""};
  if (errno != ENOENT) return std::nullopt;
  const result<std::string> file = end_of_links(path);
  if (!file) return std::nullopt;
  const std::string folder = folder_of(file.value());
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return std::nullopt;
  return identity{st.st_dev, st.st_ino, name_of(file.value())};
}

}  // namespace

bool names_one_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const std::optional<identity> x = identity_of(a);
  return x && x == identity_of(b);
}

result<output_file> output_file::open(std::string path) {
  const result<target> t = find_target(path);
  if (!t) return failed(t.reason());
  if (const result<void> ok = check(t.value()); !ok) return failed(ok.reason());
  const int reserved = calls().open("/dev/null", O_RDONLY | O_CLOEXEC, 0);
  if (reserved < 0) return system_failure(errno);
  return output_file(std::move(path), reserved);
}

output_file::output_file(output_file&& other) noexcept
    : path_(std::move(other.path_)), reserved_(std::exchange(other.reserved_, -1)) {}

output_file::~output_file() {
  if (reserved_ >= 0) calls().close(reserved_);
}

result<void> output_file::write(std::string_view bytes) {
  // The descriptor kept for this write, given back for it to use.
  if (reserved_ >= 0) calls().close(std::exchange(reserved_, -1));
  const result<target> found = find_target(path_);
  if (!found) return failed(found.reason());
  const target& t = found.value();
  switch (t.how) {
    case target::standard:
      return written_or(write_all(t.fd, bytes));
    case target::in_place:
      return write_in_place(t, bytes);
    case target::replaced:
      break;
  }
  const replacing r = replace(t, bytes);
  if (r.refused) return write_in_place(t, bytes);
  return written_or(r.error);
}

}  // namespace support
