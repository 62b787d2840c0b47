// plomet's picture files where the file system or the shell make them hard to write: another
// user's file, a sticky folder, a bind mount, a FIFO, the file size limit, standard output,
// two options naming one file. Without a window: SDL's dummy driver, keys from standard input.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/harness/png_file.h"
#include "testing/harness/process.h"
#include "testing/harness/scratch_folder.h"
#include "testing/harness/texts.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> headless = {"LC_ALL=C", "SDL_VIDEODRIVER=dummy"};
const std::string input = "1.3 2.7\n1234567";
const std::string report =
    harness::prompt_cp866 + "x=\ny=\n\nYtochn=7.269753\nResultation :)\n\nkol_razb=10   y~7.269767\np=0.000203%\n\n";
const std::string png_signature = "\x89PNG\r\n\x1a\n";

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A folder of the test's own, removed at the end, whatever was made in it.
class PictureFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  // plomet run by /bin/sh with `script`, in which $0 is plomet and $1 the folder.
  harness::outcome shell(const std::string& script) const {
    return harness::run("/bin/sh", input, headless, {"-c", script, PLOMET, folder.string()});
  }

  const harness::scratch_folder scratch{"picture-file"};
  const fs::path folder = scratch.path();
};

TEST_F(PictureFile, TwoOptionsNamingOneFileAreRefusedBeforeAnythingIsAsked) {
  // Under one spelling or two (every spelling: support/output_file_test.cpp).
  put(folder / "scene.x", "old");
  fs::create_symlink("scene.x", folder / "link.x");
  const std::string f = folder.string();
  const struct {
    std::string png, svg;
  } cases[] = {
      {f + "/scene.x", f + "/scene.x"},
      {f + "/link.x", f + "/./scene.x"},
      {f + "/new.x", f + "/new.x"},  // no file there yet
  };
  for (const auto& c : cases) {
    auto o = harness::run(PLOMET, input, headless, {"--png", c.png, "--svg", c.svg});
    EXPECT_EQ(o.status, 2) << c.png << " " << c.svg;
    EXPECT_EQ(o.err, "plomet: --png " + c.png + " and --svg " + c.svg + " are the same file\n");
    EXPECT_EQ(o.out, "") << "nothing asked";
  }
  EXPECT_EQ(contents(folder / "scene.x"), "old");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.x", "scene.x"}));
}

TEST_F(PictureFile, AFifoWithoutAReaderIsNotWaitedFor) {
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto o = harness::run(PLOMET, input, headless, {"--png", fifo.string()});
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err,
            "plomet: cannot write the picture to " + fifo.string() + ": no process has the FIFO open for reading\n");
  EXPECT_EQ(o.out, report) << "the whole run first";
}

TEST_F(PictureFile, OverTheFileSizeLimitIsAMessageAndLeavesTheOldFile) {
  // 1 KiB: less than the picture, more than the report.
  for (const bool old : {false, true}) {
    if (old) put(folder / "scene.png", "old");
    auto o = shell("ulimit -f 1 && exec \"$0\" --png \"$1/scene.png\"");
    EXPECT_EQ(o.status, 3) << old;
    EXPECT_EQ(o.err, "plomet: cannot write the picture to " + folder.string() + "/scene.png: File too large\n");
    EXPECT_EQ(o.out, report);
    EXPECT_EQ(names(), old ? std::vector<std::string>{"scene.png"} : std::vector<std::string>{}) << "nothing beside";
    if (old) {
      EXPECT_EQ(contents(folder / "scene.png"), "old");
    }
  }
}

TEST_F(PictureFile, ToStandardOutputFollowsTheReportInTheFileItGoesTo) {
  // The file the shell opened for standard output, named as /dev/stdout or by its own name.
  for (const char* name : {"/dev/stdout", "\"$1/out.bin\""}) {
    auto o = shell(std::string("\"$0\" --png ") + name + " > \"$1/out.bin\"");
    EXPECT_EQ(o.status, 0) << name;
    EXPECT_EQ(o.err, "");
    const std::string written = contents(folder / "out.bin");
    EXPECT_TRUE(written.starts_with(report)) << name << ": the report is kept";
    EXPECT_EQ(written.find(png_signature), report.size()) << name;
    EXPECT_EQ(names(), std::vector<std::string>{"out.bin"});
  }
}

TEST_F(PictureFile, OfAnotherUserIsWrittenKeepingItsOwnerAndMode) {
  // A file of the user nobody, replaced by root in root's folder, or written by a third user
  // in a sticky folder, where the rename over another's file is refused.
  if (::geteuid() != 0) {
    // Another user runs this test again as root of a user namespace of its own, whose other
    // users are the user's subordinate ids (/etc/subuid and /etc/subgid, which useradd gives,
    // mapped by newuidmap).
    const char* again =
        "ids() { grep -m1 \"^$(id -un):\" \"$1\" | cut -d: -f2; }\n"
        "exec unshare --map-root-user --map-users=\"$(ids /etc/subuid),1,65535\" "
        "--map-groups=\"$(ids /etc/subgid),1,65535\" \"$0\" --gtest_filter=\"$1\"";
    const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
    auto o = harness::run("/bin/sh", "", {},
                          {"-c", again, fs::read_symlink("/proc/self/exe").string(),
                           std::string(self->test_suite_name()) + "." + self->name()});
    if (o.out.find("[ RUN      ]") == std::string::npos)
      GTEST_SKIP() << "no user namespace with subordinate ids for this user: " << o.err;
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    return;
  }
  const uid_t nobody = 65534;
  const struct {
    fs::perms folder_mode;
    const char* writer;  // setpriv's arguments, or nothing for root
    mode_t mode;
  } cases[] = {
      {fs::perms::owner_all, nullptr, 0640},
      {fs::perms::all | fs::perms::sticky_bit, "--reuid=65533", 0666},
  };
  for (const auto& c : cases) {
    const fs::path picture = folder / "scene.png";
    put(picture, "old");
    ASSERT_EQ(::chown(picture.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(picture.c_str(), c.mode), 0);
    fs::permissions(folder, c.folder_mode);
    std::vector<std::string> args = {PLOMET, "--png", picture.string()};
    if (c.writer) args.insert(args.begin(), {c.writer, "--regid=65533", "--clear-groups"});
    auto o = harness::run(c.writer ? "/usr/bin/setpriv" : PLOMET, input, headless,
                          c.writer ? args : std::vector<std::string>(args.begin() + 1, args.end()));
    EXPECT_EQ(o.status, 0) << c.mode << " " << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(contents(picture).substr(0, png_signature.size()), png_signature);
    struct stat st;
    ASSERT_EQ(::stat(picture.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody) << c.mode;
    EXPECT_EQ(st.st_gid, nobody) << c.mode;
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(names(), std::vector<std::string>{"scene.png"}) << "nothing beside";
    fs::remove(picture);
  }
}

TEST_F(PictureFile, ThatIsABindMountIsWrittenThroughIt) {
  // As `docker -v file:file` mounts a file: in a mount namespace of the test's own, which
  // goes with the shell.
  if (auto o = harness::run("/usr/bin/unshare", "", {}, harness::in_mount_namespace({"/bin/true"})); o.status != 0)
    GTEST_SKIP() << "no mount namespace here: " << o.err;
  const char* script =
      "printf old > \"$1/scene.png\"; printf outside > \"$1/mounted\"\n"
      "mount --bind \"$1/mounted\" \"$1/scene.png\" || { echo cannot mount; exit 0; }\n"
      "\"$0\" --png \"$1/scene.png\" > /dev/null\n"
      "echo status $?; ls -A \"$1\"; head -c 4 \"$1/mounted\" | tail -c 3\n";
  auto o = harness::run("/usr/bin/unshare", input, headless,
                        harness::in_mount_namespace({"/bin/sh", "-c", script, PLOMET, folder.string()}));
  if (o.out == "cannot mount\n") GTEST_SKIP() << o.err;
  EXPECT_EQ(o.out, "status 0\nmounted\nscene.png\nPNG");
  EXPECT_EQ(o.err, "");
}

}  // namespace
