// Files written as a whole: what is checked at the start, what is replaced and what is written
// in place, what is left when the writing fails or a signal comes, and in what order the
// picture reaches the disk and its name. The system calls that change files are watched, or
// made to fail as a file system would, through the writer's table of them (file_calls.h).
#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_calls.h"

namespace {

namespace fs = std::filesystem;

// Reads until end of file, which for a FIFO means until its writers have closed it.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is flushed and closed before the next statement looks at the
// file.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

ino_t inode(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_ino;
}

// Opened and written at once: the first failure.
support::result<void> write_file(const std::string& path, std::string_view bytes) {
  support::result<support::output_file> file = support::output_file::open(path);
  if (!file) return support::failed(file.reason());
  return file.value().write(bytes);
}

// Runs `body` in a child process and gives its wait status; what `body` returns is the child's
// exit status.
template <class F>
int in_child(F body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// ---- the writer's system calls, watched or made to fail -------------------------------------

const support::file_calls real = support::system_file_calls();

// What the fake calls do and saw: each call is logged with the file names of its descriptors,
// and the call named `failing` fails with `error` (an open: only one that creates a file; a
// close: after closing, as NFS reports a write error there). A write can first raise `signal`.
struct fake_state {
  std::vector<std::string> log;
  std::map<int, std::string> names;  // descriptor: its file's name
  std::string failing;
  int error = 0;
  int signal = 0;
  uid_t owner_given = 0;
  gid_t group_given = 0;
} fake;

std::string name_of(int fd) { return fake.names.count(fd) ? fake.names[fd] : std::to_string(fd); }

bool fails(const char* call) {
  if (fake.failing != call) return false;
  errno = fake.error;
  return true;
}

const support::file_calls fakes = {
    [](const char* path, int flags, mode_t mode) {
      if ((flags & O_CREAT) && fails("open")) return -1;
      const int fd = real.open(path, flags, mode);
      if (fd >= 0) fake.names[fd] = fs::path(path).filename().string();
      fake.log.push_back("open " + name_of(fd));
      return fd;
    },
    [](int fd, const void* bytes, std::size_t size) -> ssize_t {
      fake.log.push_back("write " + name_of(fd));
      if (fake.signal) ::raise(std::exchange(fake.signal, 0));
      if (fails("write")) return -1;
      return real.write(fd, bytes, size);
    },
    [](int fd) {
      fake.log.push_back("fsync " + name_of(fd));
      return fails("fsync") ? -1 : real.fsync(fd);
    },
    [](int fd) {
      fake.log.push_back("close " + name_of(fd));
      const int closed = real.close(fd);
      return fails("close") ? -1 : closed;
    },
    [](const char* from, const char* to) {
      fake.log.push_back("rename " + fs::path(from).filename().string() + " " + fs::path(to).filename().string());
      return fails("rename") ? -1 : real.rename(from, to);
    },
    [](const char* path) {
      fake.log.push_back("unlink " + fs::path(path).filename().string());
      return real.unlink(path);
    },
    [](int fd, uid_t owner, gid_t group) {
      fake.log.push_back("fchown " + name_of(fd));
      if (owner != static_cast<uid_t>(-1)) fake.owner_given = owner;
      fake.group_given = group;
      return real.fchown(fd, owner, group);
    },
    [](int fd, mode_t mode) {
      fake.log.push_back("fchmod " + name_of(fd));
      return real.fchmod(fd, mode);
    },
};

// A folder of the test's own, removed at the end, and the system's calls put back.
class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "output-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder = name;
  }
  void TearDown() override {
    support::output_file_calls() = real;
    fake = {};
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
  }

  // From now on the writer makes the fake calls, which fail as `failing` says.
  void use_fakes(const std::string& failing = "", int error = 0) {
    fake = {};
    fake.failing = failing;
    fake.error = error;
    support::output_file_calls() = fakes;
  }

  // The names in the folder, or in `in` within it, sorted.
  std::vector<std::string> names(const char* in = ".") const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder / in)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  fs::path folder;
};

TEST_F(OutputFile, ReplacesAFileWholeKeepingItsPermissionsAndLeavesNothingBeside) {
  const fs::path picture = folder / "scene.png";
  put(picture, "the old picture, longer than the new one");
  ::chmod(picture.c_str(), 0640);
  const ino_t old = inode(picture);
  support::result<support::output_file> file = support::output_file::open(picture);
  ASSERT_TRUE(file) << file.reason();
  EXPECT_EQ(names(), std::vector<std::string>{"scene.png"}) << "the check leaves nothing";
  ASSERT_TRUE(file.value().write("new"));
  EXPECT_EQ(contents(picture), "new");
  EXPECT_NE(inode(picture), old) << "a new file under the old name, not the old one rewritten";
  struct stat st;
  ASSERT_EQ(::stat(picture.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"scene.png"});
}

TEST_F(OutputFile, MakesANewFileWithTheModeOfAnyNewFile) {
  const fs::path picture = folder / "scene.png";
  support::result<support::output_file> file = support::output_file::open(picture);
  ASSERT_TRUE(file) << file.reason();
  EXPECT_EQ(names(), std::vector<std::string>{}) << "the check leaves nothing";
  ASSERT_TRUE(file.value().write("new"));
  EXPECT_EQ(contents(picture), "new");
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(picture.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST_F(OutputFile, WritesTheFileAtTheEndOfASymbolicLinkLiveOrDangling) {
  fs::create_directory(folder / "pictures");
  put(folder / "pictures" / "old.png", "old");
  const struct {
    const char* link;
    const char* to;
    const char* file;  // in pictures/
  } cases[] = {
      {"live.png", "pictures/old.png", "old.png"},
      {"dangling.png", "pictures/new.png", "new.png"},
      {"chain.png", "dangling.png", "new.png"},  // to the dangling link
      {"absolute.png", "", "absolute.png"},      // to folder/pictures/absolute.png
  };
  for (const auto& c : cases) {
    fs::create_symlink(*c.to ? c.to : (folder / "pictures" / c.file).string(), folder / c.link);
    const support::result<void> written = write_file(folder / c.link, "new");
    EXPECT_TRUE(written) << c.link << ": " << written.reason();
    EXPECT_TRUE(fs::is_symlink(folder / c.link)) << c.link;
    EXPECT_EQ(contents(folder / "pictures" / c.file), "new") << c.link;
    EXPECT_EQ(names("pictures"), std::vector<std::string>{c.file}) << c.link << ": nothing beside";
    fs::remove(folder / "pictures" / c.file);
  }
  fs::create_symlink("loop.png", folder / "loop.png");
  const support::result<void> loop = write_file(folder / "loop.png", "new");
  ASSERT_FALSE(loop);
  EXPECT_EQ(loop.reason(), "Too many levels of symbolic links");
}

TEST_F(OutputFile, WritesAFifoOnlyToAReaderAndNeverWaitsForOne) {
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  support::result<support::output_file> file = support::output_file::open(fifo);
  ASSERT_TRUE(file) << "checked without waiting for a reader: " << file.reason();
  const support::result<void> alone = file.value().write("x");
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.reason(), "no process has the FIFO open for reading");

  // A reader that has it open before the write, and reads until the writer closes it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::string read;
  std::thread reading([&] {
    pollfd p{reader, POLLIN, 0};
    ::poll(&p, 1, -1);  // the first bytes: until then a read would see no writer
    ::fcntl(reader, F_SETFL, 0);
    char piece[4096];
    for (ssize_t n; (n = ::read(reader, piece, sizeof piece)) > 0;) read.append(piece, static_cast<std::size_t>(n));
  });
  const std::string bytes(100000, 'p');  // more than a pipe holds at once
  const support::result<void> written = file.value().write(bytes);
  reading.join();
  ::close(reader);
  EXPECT_TRUE(written) << written.reason();
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(names(), std::vector<std::string>{"fifo"});
}

TEST_F(OutputFile, ThatCannotBeWrittenGivesTheSystemsReason) {
  put(folder / "file", "");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"", "No such file or directory"},
      {(folder / "nonexistent" / "scene.png").string(), "No such file or directory"},
      {folder.string(), "Is a directory"},
      {(folder / "file" / "scene.png").string(), "Not a directory"},
  };
  for (const auto& c : cases) {
    const support::result<support::output_file> file = support::output_file::open(c.path);
    ASSERT_FALSE(file) << c.path;
    EXPECT_EQ(file.reason(), c.reason) << c.path;
  }
  // A device that opens and then fails: known only when written.
  support::result<support::output_file> full = support::output_file::open("/dev/full");
  ASSERT_TRUE(full) << full.reason();
  const support::result<void> written = full.value().write("x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.reason(), "No space left on device");
  EXPECT_EQ(names(), std::vector<std::string>{"file"});
}

TEST_F(OutputFile, OfAWriterWhoMayNotWriteTheFolderIsWrittenInPlace) {
  // The file is the writer's, the folder is not: as root, the writer is the user nobody.
  const fs::path picture = folder / "scene.png";
  put(picture, "old");
  const ino_t old = inode(picture);
  const bool root = ::geteuid() == 0;
  const uid_t nobody = 65534;
  if (root) {
    ASSERT_EQ(::chown(picture.c_str(), nobody, nobody), 0);
  }
  ::chmod(folder.c_str(), root ? 0755 : 0555);
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  const int status = in_child([&] {
    if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                 ::setresuid(nobody, nobody, nobody) != 0))
      return 2;
    const std::string said = std::string(write_file(picture, "new") ? "written" : "not written") + " " +
                             support::output_file::open(folder / "new.png").reason();
    (void)!::write(answer[1], said.data(), said.size());
    return 0;
  });
  ::close(answer[1]);
  char said[128] = {};
  (void)!::read(answer[0], said, sizeof said - 1);
  ::close(answer[0]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_STREQ(said, "written Permission denied");
  EXPECT_EQ(contents(picture), "new");
  EXPECT_EQ(inode(picture), old);
}

TEST_F(OutputFile, ThatTheSystemWillNotLetBeReplacedIsWrittenInPlace) {
  // The rename refused, as for another user's file in a sticky folder (EPERM) or a file that
  // is a mount point (EBUSY): the file is written in place. Another failure of the rename, or
  // a refusal where there is no file to write in place, is a failure.
  const struct {
    int error;
    bool old;
    const char* reason;  // "" for written
  } cases[] = {
      {EPERM, true, ""},
      {EBUSY, true, ""},
      {EACCES, true, ""},
      {EIO, true, "Input/output error"},
      {EPERM, false, "Operation not permitted"},
  };
  const fs::path picture = folder / "scene.png";
  for (const auto& c : cases) {
    if (c.old) put(picture, "the old picture");
    const ino_t old = inode(picture);
    support::result<support::output_file> file = support::output_file::open(picture);
    ASSERT_TRUE(file) << file.reason();
    use_fakes("rename", c.error);
    const support::result<void> written = file.value().write("new");
    support::output_file_calls() = real;
    EXPECT_EQ(written.reason(), c.reason) << c.error << " " << c.old;
    if (c.old) {
      EXPECT_EQ(contents(picture), *c.reason ? "the old picture" : "new") << c.error;
      EXPECT_EQ(inode(picture), old) << c.error;
    }
    EXPECT_EQ(names(), c.old ? std::vector<std::string>{"scene.png"} : std::vector<std::string>{})
        << c.error << ": nothing beside";
    fs::remove(picture);
  }
}

TEST_F(OutputFile, AFailurePartOfTheWayKeepsTheOldFileAndLeavesNothingBeside) {
  const struct {
    const char* call;
    int error;
  } cases[] = {
      {"open", ENOSPC},  // no inode left for the new file
      {"write", ENOSPC},
      {"write", EFBIG},
      {"fsync", EIO},
      {"close", EIO},  // a write error that only the close reports, as on NFS
      {"rename", EIO},
  };
  const fs::path picture = folder / "scene.png";
  put(picture, "the old picture");
  for (const auto& c : cases) {
    support::result<support::output_file> file = support::output_file::open(picture);
    ASSERT_TRUE(file) << file.reason();
    use_fakes(c.call, c.error);
    const support::result<void> written = file.value().write("new");
    support::output_file_calls() = real;
    ASSERT_FALSE(written) << c.call;
    EXPECT_EQ(written.reason(), std::strerror(c.error)) << c.call;
    EXPECT_EQ(contents(picture), "the old picture") << c.call;
    EXPECT_EQ(names(), std::vector<std::string>{"scene.png"}) << c.call << ": nothing beside";
  }
}

TEST_F(OutputFile, IsOnTheDiskAndClosedBeforeItsNameChanges) {
  support::result<support::output_file> file = support::output_file::open(folder / "scene.png");
  ASSERT_TRUE(file) << file.reason();
  use_fakes();
  ASSERT_TRUE(file.value().write("new"));
  const std::string beside = ".scene.png." + std::to_string(::getpid()) + "-0";
  const auto from = std::find(fake.log.begin(), fake.log.end(), "open " + beside);
  ASSERT_NE(from, fake.log.end()) << ::testing::PrintToString(fake.log);
  EXPECT_EQ(std::vector<std::string>(from, fake.log.end()),
            (std::vector<std::string>{"open " + beside, "write " + beside, "fsync " + beside, "close " + beside,
                                      "rename " + beside + " scene.png"}));
}

TEST_F(OutputFile, ASignalDuringTheWriteWaitsUntilNothingIsLeftBeside) {
  // The signals that end a program, handled or not: each comes in the middle of writing the
  // new file, and ends the writer once the file is in place.
  const fs::path picture = folder / "scene.png";
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1}) {
    put(picture, "old");
    const int status = in_child([&] {
      std::signal(sig, SIG_DFL);
      support::result<support::output_file> file = support::output_file::open(picture);
      if (!file) return 2;
      use_fakes();
      fake.signal = sig;
      (void)file.value().write("new");
      return 3;  // not reached: the signal ends it first
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": " << status;
    EXPECT_EQ(contents(picture), "new") << sig;
    EXPECT_EQ(names(), std::vector<std::string>{"scene.png"}) << sig << ": nothing beside";
  }
}

TEST_F(OutputFile, OverTheFileSizeLimitFailsAndLeavesNothingBeside) {
  // With SIGXFSZ ignored, as the programs have it, the writer says so; with its default
  // action the signal ends the writer, once the new file is gone.
  const fs::path picture = folder / "scene.png";
  put(picture, "old");
  for (const bool ignored : {true, false}) {
    const int status = in_child([&] {
      std::signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
      const rlimit limit{1024, 1024};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
      const support::result<void> written = write_file(picture, std::string(4096, 'p'));
      return !written && written.reason() == "File too large" ? 0 : 1;
    });
    if (ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    }
    EXPECT_EQ(contents(picture), "old") << ignored;
    EXPECT_EQ(names(), std::vector<std::string>{"scene.png"}) << ignored << ": nothing beside";
  }
}

TEST_F(OutputFile, KeepsFromTheStartTheDescriptorItsWriteNeeds) {
  // A process with one descriptor to spare: the check takes it, the work in between takes
  // every other, and the write still has its own. With none to spare, the check fails.
  const fs::path picture = folder / "scene.png";
  for (const int spare : {1, 0}) {
    const int status = in_child([&] {
      const int lowest = ::dup(0);  // below it every descriptor is taken
      ::close(lowest);
      const rlimit limit{static_cast<rlim_t>(lowest + spare), static_cast<rlim_t>(lowest + spare)};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
      support::result<support::output_file> file = support::output_file::open(picture);
      if (!file) return file.reason() == "Too many open files" ? 10 : 3;
      while (::open("/dev/null", O_RDONLY) >= 0) {
      }
      const support::result<void> written = file.value().write("new");
      return written ? 0 : 4;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), spare ? 0 : 10) << spare;
    EXPECT_EQ(names(), spare ? std::vector<std::string>{"scene.png"} : std::vector<std::string>{}) << spare;
    fs::remove(picture);
  }
}

TEST_F(OutputFile, ReplacingAnotherUsersFileKeepsItsOwnerAndGroup) {
  // Only root may give a file to another user; as any other, the writer asks for the owner
  // and group, and the system keeps what it may.
  const fs::path picture = folder / "scene.png";
  put(picture, "old");
  ::chmod(picture.c_str(), 0604);
  const bool root = ::geteuid() == 0;
  const uid_t nobody = 65534;
  if (root) {
    ASSERT_EQ(::chown(picture.c_str(), nobody, nobody), 0);
  }
  struct stat old;
  ASSERT_EQ(::stat(picture.c_str(), &old), 0);
  use_fakes();
  ASSERT_TRUE(write_file(picture, "new"));
  EXPECT_EQ(fake.owner_given, old.st_uid);
  EXPECT_EQ(fake.group_given, old.st_gid);
  struct stat st;
  ASSERT_EQ(::stat(picture.c_str(), &st), 0);
  EXPECT_NE(st.st_ino, old.st_ino) << "replaced";
  EXPECT_EQ(st.st_uid, old.st_uid);
  EXPECT_EQ(st.st_gid, old.st_gid);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(OutputFile, ThatStandardOutputWritesOnIsWrittenThroughItAfterWhatItHas) {
  // Named as /dev/stdout or by its own name. Standard output open only for reading (as a
  // program whose standard output was closed has it on /dev/null) is not written through.
  const fs::path out = folder / "out.bin";
  const struct {
    std::string name;
    bool output_is_the_file;
    const char* expected;  // in out.bin
  } cases[] = {
      {"/dev/stdout", true, "report\npicture"},
      {out.string(), true, "report\npicture"},
      {"/dev/null", false, ""},
  };
  for (const auto& c : cases) {
    const int status = in_child([&] {
      const int fd = c.output_is_the_file ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                          : ::open("/dev/null", O_RDONLY);
      if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) return 2;
      if (c.output_is_the_file && ::write(STDOUT_FILENO, "report\n", 7) != 7) return 2;
      return write_file(c.name, "picture") ? 0 : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
    EXPECT_EQ(contents(out), c.expected) << c.name;
    EXPECT_EQ(names(), c.output_is_the_file ? std::vector<std::string>{"out.bin"} : std::vector<std::string>{});
    fs::remove(out);
  }
}

TEST_F(OutputFile, NamesOneFileUnderEverySpellingOfIt) {
  fs::create_directory(folder / "pictures");
  put(folder / "scene.png", "");
  put(folder / "other.png", "");
  fs::create_hard_link(folder / "scene.png", folder / "hard.png");
  fs::create_symlink("scene.png", folder / "link.png");
  fs::create_symlink("pictures/new.png", folder / "dangling.png");
  const std::string f = folder.string() + "/";
  const struct {
    std::string a, b;
    bool one;
  } cases[] = {
      {f + "scene.png", f + "scene.png", true},
      {f + "scene.png", f + "./scene.png", true},
      {f + "scene.png", f + "pictures/../scene.png", true},
      {f + "scene.png", f + "hard.png", true},
      {f + "link.png", f + "scene.png", true},
      {f + "new.png", f + "pictures/../new.png", true},  // no file there yet
      {f + "dangling.png", f + "pictures/new.png", true},
      {f + "scene.png", f + "other.png", false},
      {f + "new.png", f + "pictures/new.png", false},
      {f + "new.png", f + "new.svg", false},
      {f + "nonexistent/new.png", f + "nonexistent/../new.png", false},  // no such folder
  };
  for (const auto& c : cases) {
    EXPECT_EQ(support::names_one_file(c.a, c.b), c.one) << c.a << " " << c.b;
    EXPECT_EQ(support::names_one_file(c.b, c.a), c.one) << c.b << " " << c.a;
  }
}

}  // namespace
