// Tests of the file and environment helpers.
#include "native/launcher/linux/FileSystem.h"

#include "base/LauncherException.h"
#include "base/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets its own TempDir and sends the log to test.log inside it, so the warnings that the
// helpers write can be compared as text.
class FileSystemTest : public ::testing::Test {
protected:
  // The log is reset before setLogFile so that nothing from an earlier test carries over into this
  // test's file.
  void SetUp() override {
    resetLogForTesting();
    setLogFile(logPath().c_str());
  }
  // Resetting the log again stops later tests from writing into this test's log file.
  void TearDown() override { resetLogForTesting(); }

  std::string logPath() const { return temp_.file("test.log"); }
  // The log without its separator line.
  std::string logLines() const {
    // The log begins with a separator line, as the directory-walker tests show. It is cut off
    // here, so a log that holds only the separator compares equal to "". For example,
    // "------------------\nWARNING: x\n" becomes "WARNING: x\n".
    const std::string text = readFile(logPath());
    const std::string separator = "------------------\n";
    return text.starts_with(separator) ? text.substr(separator.size()) : text;
  }
  // The mkdir result is ignored, so a directory that already exists is returned as well. Nested
  // calls such as dir("tree/sub") after dir("tree") rely on the parent being made first.
  std::string dir(const std::string &name) const {
    const std::string path = temp_.file(name);
    ::mkdir(path.c_str(), 0755);
    return path;
  }

  TempDir temp_;
};

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. The stat
// result is not checked: status is zero-initialised, so a missing path gives 0.
mode_t modeOf(const std::string &path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

} // namespace

// A link to a directory is where the three predicates differ. pathExists and isDirectory see the
// directory it points at, while isDirectoryEntry sees the link entry itself and answers false.
TEST_F(FileSystemTest, EntryKinds) {
  const std::string d = dir("d");
  writeFile(temp_.file("f"), "x");
  ASSERT_EQ(0, ::symlink(d.c_str(), temp_.file("link").c_str()));
  struct Case {
    std::string path;
    bool exists, entryIsDirectory, directory;
  };
  const Case cases[] = {
      {d, true, true, true},
      {temp_.file("f"), true, false, false},
      {temp_.file("link"), true, false, true},
      {temp_.file("missing"), false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.exists, pathExists(c.path.c_str()));
    EXPECT_EQ(c.entryIsDirectory, isDirectoryEntry(c.path.c_str()));
    EXPECT_EQ(c.directory, isDirectory(c.path.c_str()));
  }
}

// removePath returns true only when the file or empty directory went. A missing path gives false
// without a warning. A non-empty directory gives false and logs the system's error text after " :
// ", with two blanks.
TEST_F(FileSystemTest, RemovePath) {
  writeFile(temp_.file("f"), "x");
  EXPECT_TRUE(removePath(temp_.file("f").c_str()));
  EXPECT_FALSE(pathExists(temp_.file("f").c_str()));
  EXPECT_TRUE(removePath(dir("empty").c_str()));
  EXPECT_FALSE(removePath(temp_.file("missing").c_str()));
  EXPECT_EQ("", logLines()); // a missing path is not worth a warning

  const std::string full = dir("full");
  writeFile(full + "/inside", "x");
  EXPECT_FALSE(removePath(full.c_str()));
  EXPECT_EQ("WARNING: Could not delete " + full + " :  Directory not empty\n", logLines());
}

// The link is removed as itself and the file in its target stays. A nested tree and a single plain
// file are each removed whole.
TEST_F(FileSystemTest, RemoveTreeNeverFollowsALink) {
  const std::string target = dir("target");
  writeFile(target + "/precious", "x");
  const std::string link = temp_.file("link");
  ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));
  removeTree(link.c_str());
  // The link goes, as itself; what it points at stays.
  EXPECT_TRUE(pathExists((target + "/precious").c_str()));
  struct stat status {};
  // lstat looks at the entry itself, so a link that survived would still be found here even though
  // its target exists.
  EXPECT_NE(::lstat(link.c_str(), &status), 0);
  EXPECT_EQ("", logLines());

  const std::string tree = dir("tree");
  dir("tree/sub");
  writeFile(tree + "/sub/f", "x");
  removeTree(tree.c_str());
  EXPECT_FALSE(pathExists(tree.c_str()));
  writeFile(temp_.file("single"), "x");
  removeTree(temp_.file("single").c_str());
  EXPECT_FALSE(pathExists(temp_.file("single").c_str()));
}

// 0640 with the execute bit added for owner, group and others gives 0640 | 0111 = 0751. A missing
// path must pass without an exception.
TEST_F(FileSystemTest, MakeExecutableAddsExecuteBits) {
  const std::string f = temp_.file("tool");
  writeFile(f, "#!/bin/sh\n");
  ::chmod(f.c_str(), 0640);
  makeExecutable(f.c_str());
  EXPECT_EQ(0751u, modeOf(f));
  makeExecutable(temp_.file("missing").c_str()); // ignored
}

// Each case holds the fragment size, the free fragments, the total bytes and the number of files.
// Ten fragments of 4096 bytes give 40960 bytes of room. The first case fills that exactly. 40961
// bytes in one file rounds up to an eleventh block and fails, but the same bytes spread over no
// file fit.
TEST_F(FileSystemTest, FitsInFreeSpace) {
  struct Case {
    std::uint64_t fragment, available, bytes, files;
    bool fits;
  };
  const Case cases[] = {
      {4096, 10, 40960, 0, true},
      {4096, 10, 40961, 0, true},  // the partial block of no file is ignored
      {4096, 10, 40961, 1, false}, // one file rounds its last block up
      {4096, 10, 40960, 1, true},  // an exact multiple needs no extra block
      {4096, 10, 36864, 1, true},
      {4096, 10, 32768, 2, true}, // two files: one partial block each
      {4096, 10, 32768, 3, false},
      {4096, 0, 0, 0, true},
      {4096, 0, 1, 1, false},
      {1, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFull, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes in " << c.files << " files");
    EXPECT_EQ(c.fits, fitsInFreeSpace(c.fragment, c.available, c.bytes, c.files));
  }
}

// Asking for zero bytes always fits, and asking for the largest 64-bit count cannot fit. A path
// that does not exist under the temp directory throws instead of answering.
TEST_F(FileSystemTest, HasFreeSpace) {
  EXPECT_TRUE(hasFreeSpace(temp_.path().c_str(), 0, 0));
  EXPECT_FALSE(hasFreeSpace(temp_.path().c_str(), 0xFFFFFFFFFFFFFFFFull, 1));
  EXPECT_TRUE(hasFreeSpace("relative/missing", 1, 1)); // the current directory is checked
  EXPECT_TRUE(hasFreeSpace("", 1, 1));
  // FAIL() returns from the test, so it only runs when hasFreeSpace came back instead of throwing.
  try {
    hasFreeSpace(temp_.file("missing").c_str(), 1, 1);
    FAIL() << "no exception";
  } catch (const LauncherException &e) {
    EXPECT_EQ(SString("No such file or directory"), e.getMessage());
  }
}

// When the launcher file is the only entry, its directory goes too. A directory that holds
// anything else keeps that content and loses only the file.
TEST_F(FileSystemTest, RemoveLauncherFile) {
  const std::string alone = dir("alone");
  writeFile(alone + "/launcher", "x");
  removeLauncherFile((alone + "/launcher").c_str());
  EXPECT_FALSE(pathExists(alone.c_str()));

  const std::string shared = dir("shared");
  writeFile(shared + "/launcher", "x");
  writeFile(shared + "/other", "x");
  removeLauncherFile((shared + "/launcher").c_str());
  EXPECT_FALSE(pathExists((shared + "/launcher").c_str()));
  EXPECT_TRUE(pathExists((shared + "/other").c_str()));
}

// makeDirectories returns an errno value, 0 on success. Making a path that already exists gives 0
// again. A regular file gives ENOTDIR both when it is the path itself and when it stands as a
// parent.
TEST_F(FileSystemTest, MakeDirectoriesMakesEveryMissingOne) {
  writeFile(temp_.file("file"), "x");
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {temp_.file("a/b/c"), 0},
      {temp_.file("a/b"), 0},
      {temp_.file("file"), ENOTDIR},
      {temp_.file("file/d"), ENOTDIR},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(makeDirectories(SString(c.path)), c.error);
  }
  EXPECT_TRUE(isDirectory(SString(temp_.file("a/b/c"))));
}

// The new directory has no group or other permission bits, and two calls with the same prefix give
// different names. A missing parent gives an empty result with errno ENOENT. openForReading
// returns a UniqueFd that tests false on failure.
TEST_F(FileSystemTest, CreateUniqueDirectoryAndOpenForReading) {
  const SString made = createUniqueDirectory(SString(temp_.file("qgj")));
  ASSERT_FALSE(made.isEmpty());
  EXPECT_EQ(modeOf(made.str()) & 0077, 0u);
  EXPECT_NE(made, createUniqueDirectory(SString(temp_.file("qgj"))));
  // errno is cleared first, so the ENOENT checked below can only come from this call.
  errno = 0;
  EXPECT_TRUE(createUniqueDirectory(SString(temp_.file("missing/qgj"))).isEmpty());
  EXPECT_EQ(errno, ENOENT);

  writeFile(temp_.file("text"), "abc");
  const UniqueFd fd = openForReading(SString(temp_.file("text")));
  // The buffer has one byte more than the file, so a read of 3 shows that the whole file and
  // nothing more was returned.
  char bytes[4] = {};
  ASSERT_TRUE(fd);
  EXPECT_EQ(::read(fd.get(), bytes, sizeof bytes), 3);
  EXPECT_FALSE(openForReading(SString(temp_.file("missing"))));
  EXPECT_EQ(errno, ENOENT);
}

// Twenty parts of 40 characters add more than 800 characters to the temp path, which makes the
// path deeper than the first buffer. The comparison goes against realpath because the current
// directory comes back with every link resolved.
TEST_F(FileSystemTest, CurrentDirectory) {
  const SString original = getCurrentDirectory();
  // Deeper than the first buffer, so the buffer has to grow.
  std::string deep = temp_.path();
  ASSERT_EQ(0, ::chdir(deep.c_str()));
  for (int i = 0; i < 20; ++i) {
    // The letters run from 'a' to 't', one per level, so each level has a distinct name.
    const std::string part(40, static_cast<char>('a' + i));
    ::mkdir(part.c_str(), 0755);
    ASSERT_EQ(0, ::chdir(part.c_str()));
    deep += "/" + part;
  }
  // When realpath is given nullptr it allocates the result, which is released with std::free
  // below.
  char *real = ::realpath(deep.c_str(), nullptr);
  ASSERT_NE(nullptr, real);
  EXPECT_EQ(SString(real), getCurrentDirectory());
  std::free(real);

  // After the current directory is removed, the lookup fails with ENOENT, and the message carries
  // that error text after its prefix.
  const std::string gone = dir("gone");
  ASSERT_EQ(0, ::chdir(gone.c_str()));
  ASSERT_EQ(0, ::rmdir(gone.c_str()));
  try {
    getCurrentDirectory();
    // ADD_FAILURE does not return, so the test still goes on to change back to the original
    // directory.
    ADD_FAILURE() << "no exception";
  } catch (const LauncherException &e) {
    EXPECT_EQ(SString("Unable to read the current directory: No such file or directory"),
              e.getMessage());
  }
  // Changing back keeps later tests from running inside a directory that no longer exists.
  ASSERT_EQ(0, ::chdir(original.cStr()));
}

// A variable that is set to an empty value is still present in the environment, but getEnvironment
// gives the same empty SString as for an unset variable.
TEST_F(FileSystemTest, Environment) {
  setEnvironment("QG_TEST_VALUE", "one two");
  EXPECT_EQ(SString("one two"), getEnvironment("QG_TEST_VALUE"));
  setEnvironment("QG_TEST_VALUE", "");
  EXPECT_NE(nullptr, std::getenv("QG_TEST_VALUE")); // set and empty
  EXPECT_EQ(SString(), getEnvironment("QG_TEST_VALUE"));
  ::unsetenv("QG_TEST_VALUE");
  EXPECT_EQ(SString(), getEnvironment("QG_TEST_VALUE"));
}

// The value is split at each ':' and empty pieces are kept. For example, "a::b" gives a, "" and b,
// and "a:" gives a and "". An unset or empty variable gives no pieces at all.
TEST_F(FileSystemTest, EnvironmentList) {
  struct Case {
    const char *value; // null: unset
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {nullptr, {}},     {"", {}},          {"/bin", {"/bin"}}, {"a::b", {"a", "", "b"}},
      {"a:", {"a", ""}}, {":a", {"", "a"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      ::setenv("QG_TEST_LIST", c.value, 1);
    else
      ::unsetenv("QG_TEST_LIST");
    StringDeque list;
    // This stale entry must be gone afterwards, which shows that the list is replaced and not
    // appended to.
    list.add("stale");
    getEnvironmentList(list, "QG_TEST_LIST");
    std::vector<std::string> pieces;
    for (const SString &piece : list)
      pieces.push_back(piece.str());
    EXPECT_EQ(c.pieces, pieces);
  }
  ::unsetenv("QG_TEST_LIST");
  StringDeque list;
  // An empty variable name leaves the list empty.
  getEnvironmentList(list, "");
  EXPECT_EQ(0, list.count());
}

TEST_F(FileSystemTest, SearchRootsAndSeparator) {
  StringDeque roots;
  getSearchRoots(roots);
  ASSERT_EQ(1, roots.count());
  EXPECT_EQ(SString("/"), roots.get(0));
  EXPECT_EQ(SString("/"), getPathSeparator());
}

namespace {
// The text of the LauncherException that reading path raises; "read: CONTENT" otherwise, and
// "not opened" when it cannot be opened.
std::string readOutcome(const std::string &path, std::size_t limit = 1 << 20) {
  // readNamedFile returns an empty optional when the file cannot be opened and the text when it
  // can. It throws LauncherException for kinds it refuses and for contents over the limit. The
  // limit defaults to 1 MiB.
  try {
    const std::optional<SString> text = readNamedFile(SString(path), limit);
    return text ? "read: " + text->str() : "not opened";
  } catch (const LauncherException &e) {
    return e.getMessage().str();
  }
}
} // namespace

// A file the caller names cannot stall the run or take the memory: regular files and pipes
// are read, a FIFO without a writer reads as empty, other kinds are refused with their kind.
TEST_F(FileSystemTest, NamedFilesAreReadWithoutWaitingAndWithinTheirBound) {
  // The big file is one byte over 1 MiB, which is just enough to be refused under the default
  // limit.
  writeFile(temp_.file("plain"), "A: 1\n");
  writeFile(temp_.file("big"), std::string((1 << 20) + 1, 'x'));
  // No process ever opens this FIFO for writing. The case expects an empty read rather than a
  // wait.
  ASSERT_EQ(0, ::mkfifo(temp_.file("fifo").c_str(), 0600));
  struct Case {
    std::string path;
    std::string outcome;
  } cases[] = {
      {temp_.file("plain"), "read: A: 1\n"},
      {temp_.file("fifo"), "read: "},
      {temp_.file("missing"), "not opened"},
      {dir("directory"), "Cannot read " + temp_.file("directory") + ": it is a directory."},
      {"/dev/zero", "Cannot read /dev/zero: it is a device."},
      {temp_.file("big"), "Cannot read " + temp_.file("big") + ": it holds more than 1 MiB."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(readOutcome(c.path), c.outcome);
  }
}

// A pipe is read to its end, however slowly its writer writes, and no further than the bound.
TEST_F(FileSystemTest, NamedPipesAreReadToTheirEndWithinTheBound) {
  // The child writes "ab\n" three times with 20 ms pauses. The expected nine bytes show that the
  // reader keeps going past a short read until end of file.
  int ends[2];
  ASSERT_EQ(0, ::pipe(ends));
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(ends[0]);
    for (int i = 0; i < 3; ++i) {
      ::usleep(20000);
      [[maybe_unused]] const ssize_t n = ::write(ends[1], "ab\n", 3);
    }
    ::_exit(0);
  }
  ::close(ends[1]);
  // The pipe is opened by name through /proc/self/fd. The parent has already closed its write end,
  // so end of file comes once the child exits.
  const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
  EXPECT_EQ(readOutcome(path), "read: ab\nab\nab\n");
  ::close(ends[0]);
  int status = 0;
  ::waitpid(writer, &status, 0);

  ASSERT_EQ(0, ::pipe(ends));
  // The child writes 3 MiB against a 2 MiB limit, so the read must stop at the bound and refuse.
  std::string many(3 << 20, 'y');
  const pid_t flood = ::fork();
  if (flood == 0) {
    ::close(ends[0]);
    // The result of writeAll is ignored because the child only exits afterwards. Once the parent
    // closes the read end, the remaining writes fail and the child can finish, so waitpid returns.
    [[maybe_unused]] const bool ignored = writeAll(ends[1], many);
    ::_exit(0);
  }
  ::close(ends[1]);
  // The limit here is 2 << 20 bytes, and the refusal message names it as 2 MiB.
  EXPECT_EQ(readOutcome("/proc/self/fd/" + std::to_string(ends[0]), 2 << 20),
            "Cannot read /proc/self/fd/" + std::to_string(ends[0]) + ": it holds more than 2 MiB.");
  ::close(ends[0]);
  ::waitpid(flood, &status, 0);
}
