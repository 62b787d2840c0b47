// Files written as a whole: what is checked before, what is replaced and what is written in
// place, and what is left when the writing fails.
#include "output_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A folder of the test's own, removed at the end.
class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and
    // the final name is read from it afterwards.
    std::string name = (fs::temp_directory_path() / "output-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    folder = name;
  }
  // One test takes write permission off the folder; without giving it back first, remove_all could
  // not delete the entries.
  void TearDown() override {
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
  }

  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    // A directory is listed in no particular order, so only a sorted list can be compared with an
    // expected one.
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  fs::path folder;
};

// The old text is longer than the new one, so bytes left over from it would show in the contents.
// Mode 0640 differs from what a new file gets under the common umask 022 (0644), so it shows that
// the mode was carried over.
TEST_F(OutputFile, ReplacesAFileWholeKeepingItsPermissionsAndLeavesNothingBeside) {
  const fs::path picture = folder / "scene.png";
  put(picture, "the old picture, longer than the new one");
  ::chmod(picture.c_str(), 0640);
  // Taken before the write: the inode number is what tells a renamed new file from a rewritten old
  // one.
  struct stat old;
  ASSERT_EQ(::stat(picture.c_str(), &old), 0);
  ASSERT_TRUE(support::check_output_file(picture));
  ASSERT_TRUE(support::write_output_file(picture, "new"));
  EXPECT_EQ(contents(picture), "new");
  struct stat st;
  ASSERT_EQ(::stat(picture.c_str(), &st), 0);
  EXPECT_NE(st.st_ino, old.st_ino) << "a new file under the old name, not the old one rewritten";
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"scene.png"});
}

TEST_F(OutputFile, MakesANewFileWithTheModeOfAnyNewFile) {
  const fs::path picture = folder / "scene.png";
  ASSERT_TRUE(support::check_output_file(picture));
  EXPECT_EQ(names(), std::vector<std::string>{}) << "the check leaves nothing";
  ASSERT_TRUE(support::write_output_file(picture, "new"));
  EXPECT_EQ(contents(picture), "new");
  // The umask can be read only by setting it, so it is set to a passing value and put back at
  // once. With a mask of 022 the expected mode is 0644.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(picture.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

// The link's text is relative to its own folder, not to the working directory, so the write
// succeeds only if the path is resolved first. The temporary file then belongs in pictures, beside
// the target; renaming over the link itself would turn it into a regular file.
TEST_F(OutputFile, ReplacesTheTargetOfASymbolicLink) {
  fs::create_directory(folder / "pictures");
  put(folder / "pictures" / "scene.png", "old");
  fs::create_symlink("pictures/scene.png", folder / "link.png");
  ASSERT_TRUE(support::write_output_file(folder / "link.png", "new"));
  EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
  EXPECT_EQ(contents(folder / "pictures" / "scene.png"), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.png", "pictures"}));
}

TEST_F(OutputFile, WritesAFifoDirectlyAndChecksItWithoutWaitingForAReader) {
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(support::check_output_file(fifo));  // no reader yet: it must not block
  std::string read;
  // Opening a FIFO for writing waits for a reader, so the reader has to run in another thread
  // before the write starts. It finishes when write_in_place closes the descriptor.
  std::thread reader([&] { read = contents(fifo); });
  const std::string bytes(100000, 'p');  // more than a pipe holds at once
  const support::result<void> written = support::write_output_file(fifo, bytes);
  reader.join();
  EXPECT_TRUE(written) << written.reason();
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(names(), std::vector<std::string>{"fifo"});
}

TEST_F(OutputFile, ThatCannotBeWrittenGivesTheSystemsReason) {
  // An ordinary file, used below as if it were a folder in a longer path, which stat reports as
  // "Not a directory".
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
    // The check and the write both go through find_target, so each path must give the same reason
    // from both.
    for (const support::result<void>& r : {support::check_output_file(c.path), support::write_output_file(c.path, "x")}) {
      ASSERT_FALSE(r) << c.path;
      EXPECT_EQ(r.reason(), c.reason) << c.path;
    }
  }
  // A device that opens and then fails: known only when written.
  EXPECT_TRUE(support::check_output_file("/dev/full"));
  // The device is not a regular file, so the check stops after access() and the write goes
  // straight to it; the error comes from write() itself.
  const support::result<void> full = support::write_output_file("/dev/full", "x");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.reason(), "No space left on device");
  EXPECT_EQ(names(), std::vector<std::string>{"file"});
}

TEST_F(OutputFile, OfAWriterWhoMayNotWriteTheFolderIsWrittenInPlace) {
  // The file is the writer's, the folder is not: as root, the writer is the user nobody.
  const fs::path picture = folder / "scene.png";
  put(picture, "old");
  struct stat old;
  ASSERT_EQ(::stat(picture.c_str(), &old), 0);
  // Root passes the permission checks whatever the modes say, so the case can be tested only after
  // giving root's rights up, which is done in a child to leave the test process as it was.
  const bool root = ::geteuid() == 0;
  const uid_t nobody = 65534;
  if (root) {
    ASSERT_EQ(::chown(picture.c_str(), nobody, nobody), 0);
  }
  ::chmod(folder.c_str(), root ? 0755 : 0555);
  // The child's results come back as text through a pipe, because a failed expectation in the
  // child would not be counted in this process.
  int answer[2];
  ASSERT_EQ(::pipe(answer), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // Groups go first and the user last: once the user is no longer root, the process may not
    // change its groups.
    if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                 ::setresuid(nobody, nobody, nobody) != 0))
      ::_exit(2);
    // The last part asks about a file that does not exist: only_in_place needs an existing one, so
    // the refused temporary file is reported as a failure instead of being passed over.
    const std::string said = std::string(support::check_output_file(picture) ? "checked" : "refused") + " " +
                             (support::write_output_file(picture, "new") ? "written" : "not written") + " " +
                             support::check_output_file(folder / "new.png").reason();
    (void)!::write(answer[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  // Zero-filled and read one byte short, so the text is always terminated.
  char said[128] = {};
  (void)!::read(answer[0], said, sizeof said - 1);
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Status 2 means the child could not change its user, so its answer would prove nothing.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_STREQ(said, "checked written Permission denied");
  EXPECT_EQ(contents(picture), "new");
  struct stat st;
  ASSERT_EQ(::stat(picture.c_str(), &st), 0);
  // The same inode shows that the old file was rewritten, not replaced.
  EXPECT_EQ(st.st_ino, old.st_ino);
}

}  // namespace
