// Process tests of the packager: packing, listing and the refusal of bad command lines.
#include "payload/LauncherFile.h"
#include "payload/StubArchitecture.h"
#include "tests/payload/PayloadTestSupport.h"
#include "tests/support/RunProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Path of the built packer; tests either run it there or copy it elsewhere, so that the stubs it
// finds next to itself are ones the test wrote.
std::string qgpack() {
  return std::string(QG_BIN_DIR) + "/qgpack";
}

// Fixture whose dir is the scratch directory; SetUp fills it with small sources, and the helpers
// below pack them into dir/setup.bin.
class QgpackTest : public PayloadTest {
protected:
  void SetUp() override {
    PayloadTest::SetUp();
    // The stub is 18 bytes, 13 for the first line and 5 for the second, so the listing expects the
    // first entry at offset 18.
    writeFile(dir.file("stub"), "#!/bin/false\nSTUB\n");
    writeFile(dir.file("inst.txt"), "INSTRUCTIONS: x\n");
    writeFile(dir.file("a.jvm"), "DESC: a\n");
    writeFile(dir.file("launch.txt"), "DESC: Product\n");
    // The explicit length 11 keeps the NUL byte; built from the literal alone the string would
    // stop at it, app.jar would hold two bytes, and the listing's length 11 would fail.
    writeFile(dir.file("app.jar"), std::string("PK\0\3archive", 11));
    writeFile(dir.file("lib.jar"), "library");
  }
  // No test creates this path beforehand, so its existence after a refused pack shows that the
  // pack wrote it.
  std::string out() const { return dir.file("setup.bin"); }

  // A copy of qgpack in a directory below the test directory, made for a stub layout there.
  std::string copyPacker(const std::string &directory) {
    fs::create_directories(dir.file(directory));
    const std::string packer = dir.file(directory + "/qgpack");
    // copy_file fails if the target already exists, so each directory is copied into once per
    // test; owner_all makes the copy executable.
    fs::copy_file(qgpack(), packer);
    fs::permissions(packer, fs::perms::owner_all);
    return packer;
  }

  // One packing case: the arguments placed before --jvm, and the text the output must begin with.
  struct StubCase {
    std::vector<std::string> arguments;
    std::string stub;
  };
  // Packs a.jvm with packer and each case's arguments: the output starts with its stub.
  void expectStubs(const std::string &packer, const std::vector<StubCase> &cases) {
    // Every case overwrites out(), and only the first c.stub.size() bytes are compared, since the
    // packed entries follow the stub.
    for (const StubCase &c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.arguments));
      std::vector<std::string> arguments = {"create", out()};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      arguments.insert(arguments.end(), {"--jvm", dir.file("a.jvm")});
      const ProcessResult created = runProcess(packer, arguments);
      // A failing ASSERT here returns from expectStubs only; the calling test records the failure
      // and carries on.
      ASSERT_EQ(created.status, 0) << created.err;
      EXPECT_EQ(readFile(out()).substr(0, c.stub.size()), c.stub);
    }
  }
  // Puts the 18-byte stub from SetUp first, so callers pass only the entries and options they
  // test.
  ProcessResult pack(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"create", out(), "--stub", dir.file("stub")});
    return runProcess(qgpack(), arguments);
  }
};
} // namespace

TEST_F(QgpackTest, PacksEntriesInOrderAndListsThem) {
  // One entry of each kind. Entries keep command-line order, --compressed applies to the entry
  // just before it, an empty ID such as 7:: becomes the entry's position, 5, and --type sets the
  // launcher type.
  const ProcessResult created =
      pack({"--instructions", dir.file("inst.txt"),    //
            "--jvm", dir.file("a.jvm"),                //
            "--launch-script", dir.file("launch.txt"), //
            "--app-archive", dir.file("app.jar"),      //
            "--compressed", "3:500",                   //
            "--entry", "classpath-archive:40:" + dir.file("lib.jar"), "--entry",
            "7::" + dir.file("lib.jar") + ":second:\x1Bname", "--type", "2",
            // The texts are placeholders that the checks would warn about.
            "--no-check"});
  ASSERT_EQ(created.status, 0) << created.err;
  // Status 0 is not the whole check: with --no-check nothing at all may be printed on either
  // stream.
  EXPECT_EQ(created.out + created.err, "");
  struct stat status {};
  ::stat(out().c_str(), &status);
  // The launcher has to be runnable, so the test expects permission bits rwxr-xr-x.
  EXPECT_EQ(status.st_mode & 0777u, 0755u);

  const ProcessResult listed = runProcess(qgpack(), {"list", out()});
  EXPECT_EQ(listed.status, 0);
  // Offsets add up from the stub: inst.txt at 18 with 16 bytes, a.jvm at 34 with 8, launch.txt at
  // 42 with 14, app.jar at 56 with 11, then lib.jar twice, at 67 and 74.
  EXPECT_EQ(listed.out, "0: type 0 (instructions) id 0 length 16 offset 18 name inst.txt\n"
                        "1: type 1 (jvm) id 1 length 8 offset 34 name a.jvm\n"
                        "2: type 2 (launch-script) id 2 length 14 offset 42 name launch.txt\n"
                        "3: type 6 (app-archive) id 3 length 11 offset 56 name app.jar"
                        " compressed 3 files 500 bytes\n"
                        "4: type 3 (classpath-archive) id 40 length 7 offset 67 name lib.jar\n"
                        // A control byte of a name reaches no terminal as it is.
                        "5: type 7 (launcher) id 5 length 7 offset 74 name second:\\x1Bname\n"
                        "launcher type: 2\n"
                        "integrity record: present\n"
                        "stub architecture: not an ELF file\n");

  // The launcher's own reader finds every file byte for byte.
  LauncherFile launcherFile;
  launcherFile.setLauncherPath(SString(out()));
  // The index is parsed as the launcher's reader does it, and six entries are expected, one per
  // entry argument.
  launcherFile.readIndex(false);
  ASSERT_EQ(launcherFile.getEntryCount(), 6);
  const std::string bytes = readFile(out());
  EXPECT_EQ(bytes.substr(0, 18), "#!/bin/false\nSTUB\n");
  // Entry 3 is app.jar: the bytes cut out at its offset and length must equal the source file, NUL
  // included.
  const FileIndexEntry &app = *launcherFile.getEntry(3);
  EXPECT_EQ(bytes.substr(app.getOffset(), app.getLength()), readFile(dir.file("app.jar")));
  EXPECT_EQ(readLauncherType(SString(out())), 2);
}

TEST_F(QgpackTest, StubDefaultsToTheLauncherNextToThePackagerAndTypeToOne) {
  fs::create_directory(dir.file("bin"));
  fs::copy_file(qgpack(), dir.file("bin/qgpack"));
  fs::permissions(dir.file("bin/qgpack"), fs::perms::owner_all);
  // Any bytes serve as the stub here; only the output's first 13 bytes, the text FAKE LAUNCHER,
  // are checked.
  writeFile(dir.file("bin/qglaunch"), "FAKE LAUNCHER");
  const ProcessResult created =
      runProcess(dir.file("bin/qgpack"), {"create", out(), "--jvm", dir.file("a.jvm")});
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(readFile(out()).substr(0, 13), "FAKE LAUNCHER");
  EXPECT_EQ(readLauncherType(SString(out())), 1);
}

// The stubs for other architectures sit next to qgpack, named by their architecture.
TEST_F(QgpackTest, ArchPicksTheStubOfThatArchitectureNextToThePackager) {
  // The copy in dir/bin looks beside itself for qglaunch and for files named qglaunch-NAME, one
  // per architecture.
  const std::string packer = copyPacker("bin");
  writeFile(dir.file("bin/qglaunch"), "NATIVE LAUNCHER");
  writeFile(dir.file("bin/qglaunch-aarch64"), "AARCH64 LAUNCHER");
  writeFile(dir.file("bin/qglaunch-riscv64"), "RISCV64 LAUNCHER");
  // arm64 is expected to select the aarch64 stub. With several --arch the last one is used, and
  // --stub takes precedence over --arch in either order.
  expectStubs(packer,
              {
                  {{"--arch", "aarch64"}, "AARCH64 LAUNCHER"},
                  {{"--arch", "arm64"}, "AARCH64 LAUNCHER"},
                  {{"--arch", nativeArchitecture()}, "NATIVE LAUNCHER"},
                  // Any name with a stub next to qgpack, and the last one given.
                  {{"--arch", "aarch64", "--arch", "riscv64"}, "RISCV64 LAUNCHER"},
                  {{"--arch", "aarch64", "--stub", dir.file("stub")}, "#!/bin/false\nSTUB\n"},
                  {{"--stub", dir.file("stub"), "--arch", "aarch64"}, "#!/bin/false\nSTUB\n"},
              });

  // An architecture without a stub is a usage error, and nothing is written.
  fs::remove(out());
  // Three refusals: a well-formed name that has no stub file, a name containing a path, and an
  // empty name; the last two get the bad-name message instead of a missing-stub one.
  for (const std::string name : {"sparc", "../bin/qglaunch-aarch64", ""}) {
    SCOPED_TRACE(name);
    const ProcessResult refused = runProcess(
        dir.file("bin/qgpack"), {"create", out(), "--arch", name, "--jvm", dir.file("a.jvm")});
    EXPECT_EQ(refused.status, 2);
    // Only sparc reaches the stub lookup, and its message names the exact path that was looked
    // for, dir/bin/qglaunch-sparc.
    EXPECT_EQ(refused.err, name == "sparc" ? "qgpack: no stub for the architecture sparc: " +
                                                 dir.file("bin/qglaunch-sparc") + " is missing\n"
                                           : "qgpack: bad architecture name: '" + name + "'\n");
    // out() was removed before the loop, so a file left by expectStubs cannot mask a write by a
    // refused pack.
    EXPECT_FALSE(fs::exists(out()));
  }
}

// An installed qgpack takes the stubs from ../lib/quillgate, each named by its architecture,
// and says so in its help with where the verification class is installed.
TEST_F(QgpackTest, InstalledPackerTakesTheStubsOfLibQuillgate) {
  // An installed layout: qgpack in usr/bin, stubs named qglaunch-ARCH in usr/lib/quillgate, and
  // Verify.jar in usr/share/quillgate.
  const std::string packer = copyPacker("usr/bin");
  for (const char *directory : {"usr/lib/quillgate", "usr/share/quillgate"})
    fs::create_directories(dir.file(directory));
  writeFile(dir.file("usr/lib/quillgate/qglaunch-" + std::string(nativeArchitecture())),
            "NATIVE LAUNCHER");
  writeFile(dir.file("usr/lib/quillgate/qglaunch-riscv64"), "RISCV64 LAUNCHER");
  writeFile(dir.file("usr/share/quillgate/Verify.jar"), "PK");
  // A qglaunch beside an installed qgpack is not one of its stubs.
  writeFile(dir.file("usr/bin/qglaunch"), "OTHER PROGRAM");
  // Even with no --arch, the native stub comes from usr/lib/quillgate and not from the qglaunch
  // beside the packer.
  expectStubs(packer, {
                          {{}, "NATIVE LAUNCHER"},
                          {{"--arch", nativeArchitecture()}, "NATIVE LAUNCHER"},
                          {{"--arch", "riscv64"}, "RISCV64 LAUNCHER"},
                      });
  const ProcessResult refused =
      runProcess(packer, {"create", out(), "--arch", "s390x", "--jvm", dir.file("a.jvm")});
  EXPECT_EQ(refused.status, 2);
  // The path keeps the unnormalized usr/bin/../lib form, so the stub directory is the packer's own
  // directory followed by ../lib/quillgate.
  EXPECT_EQ(refused.err, "qgpack: no stub for the architecture s390x: " +
                             dir.file("usr/bin/../lib/quillgate/qglaunch-s390x") + " is missing\n");

  const ProcessResult help = runProcess(packer, {"--help"});
  // rfind picks the help's last paragraph that starts with Here; it must name the native
  // architecture and both installed paths in the same unnormalized form.
  EXPECT_EQ(help.out.substr(help.out.rfind("\nHere")),
            "\nHere qgpack's own architecture is " + std::string(nativeArchitecture()) +
                ", the stub directory is " + dir.file("usr/bin/../lib/quillgate") +
                " and\nVerify.jar is " + dir.file("usr/bin/../share/quillgate/Verify.jar") + ".\n");
}

// qgpack itself serves as the stub because it is a real executable of the native architecture,
// which list then reports; the text stubs above give not an ELF file.
TEST_F(QgpackTest, ListNamesTheArchitectureOfARealStub) {
  // qgpack is an executable of the architecture it was built for, as the native stub is.
  ASSERT_EQ(runProcess(qgpack(), {"create", out(), "--stub", qgpack(), "--jvm", dir.file("a.jvm")})
                .status,
            0);
  const ProcessResult listed = runProcess(qgpack(), {"list", out()});
  // Only the tail from launcher type onward is compared; with no --type given, the type is 1.
  EXPECT_EQ(listed.out.substr(listed.out.find("launcher type:")),
            "launcher type: 1\nintegrity record: present\nstub architecture: " +
                std::string(nativeArchitecture()) + "\n");
}

// Every bad command line must exit 2 with only the expected message on standard error, nothing on
// standard output, and no output file.
TEST_F(QgpackTest, RefusesBadCommandLinesWithOneLineAndWritesNothing) {
  const std::string jar = dir.file("app.jar");
  // A FIFO is not a regular file, so packing it is expected to be refused instead of read.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  for (const char *huge : {"huge1", "huge2"}) {
    writeFile(dir.file(huge), "");
    // 3LL << 30 is 3 GiB per file; together the two files pass the 4 GiB limit, and the message
    // blames huge2, the one that crosses it.
    ASSERT_EQ(::truncate(dir.file(huge).c_str(), 3LL << 30), 0);
  }
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Numbers in range syntax but too large name their maximum, 255 for --type and 7 for an entry
  // type, while malformed ones like -1 or x1 do not. A 32768-byte name is over the limit and is
  // echoed as its first 40 bytes followed by three dots.
  const Case cases[] = {
      {{"--jvm", dir.file("none.jvm")},
       "qgpack: Cannot read " + dir.file("none.jvm") + ": No such file or directory\n"},
      {{"--type", "256"}, "qgpack: bad number: '256' (at most 255)\n"},
      {{"--type", "-1"}, "qgpack: bad number: '-1'\n"},
      {{"--entry", "1:x1:" + jar}, "qgpack: bad number: 'x1'\n"},
      {{"--entry", "9:1:" + jar}, "qgpack: bad number: '9' (at most 7)\n"},
      {{"--entry", "jar:1:" + jar}, "qgpack: bad file type: 'jar'\n"},
      {{"--entry", "1:1"}, "qgpack: bad --entry '1:1' (expected TYPE:ID:FILE[:NAME])\n"},
      {{"--app-archive", jar, "--compressed", "3"},
       "qgpack: bad --compressed '3' (expected COUNT:SIZE)\n"},
      {{"--compressed", "1:2"}, "qgpack: --compressed must follow an entry\n"},
      // Every name that the launcher would refuse to extract.
      {{"--entry", "6:1:" + jar + ":two\nlines"},
       "qgpack: Invalid embedded file name: two\nlines\n"},
      {{"--entry", "6::" + jar + ":a/b"}, "qgpack: Invalid embedded file name: a/b\n"},
      {{"--entry", "6::" + jar + ":.."}, "qgpack: Invalid embedded file name: ..\n"},
      {{"--entry", "6::" + jar + ":."}, "qgpack: Invalid embedded file name: .\n"},
      {{"--entry", "6::" + jar + ":"}, "qgpack: Invalid embedded file name: \n"},
      // Only regular files: /dev/zero would be copied until the disk is full.
      {{"--app-archive", "/dev/zero"}, "qgpack: Cannot read /dev/zero: not a regular file\n"},
      {{"--app-archive", dir.path()},
       "qgpack: Cannot read " + dir.path() + ": not a regular file\n"},
      {{"--app-archive", dir.file("fifo")},
       "qgpack: Cannot read " + dir.file("fifo") + ": not a regular file\n"},
      // Sizes are checked before anything is copied; the sparse files take no disk space.
      {{"--app-archive", dir.file("huge1"), "--app-archive", dir.file("huge2")},
       "qgpack: Launcher file would exceed 4 GiB at huge2\n"},
      {{"--entry", "6:1:" + jar + ":" + std::string(32768, 'n')},
       "qgpack: Embedded file name is longer than 32767 bytes: " + std::string(40, 'n') + "...\n"},
      {{"--zip", jar}, "qgpack: unknown option: --zip\n"},
      {{"--jvm"}, "qgpack: missing value after --jvm\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    const ProcessResult result = pack(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
    // The same path is checked after every case, so any single case that wrote output fails here.
    EXPECT_FALSE(fs::exists(out()));
  }
  // Nothing half-written was left next to the output either.
  for (const auto &item : fs::directory_iterator(dir.path()))
    EXPECT_EQ(item.path().filename().string().find(".setup.bin"), std::string::npos);
}

// Sizes are taken from the sources before anything is written, and nothing beyond them is
// copied: a kernel file calls itself empty and reads for hundreds of gigabytes.
TEST_F(QgpackTest, CopiesNoMoreOfASourceThanItsSizeSays) {
  const std::string endless = "/proc/self/pagemap";
  if (::access(endless.c_str(), R_OK) != 0)
    GTEST_SKIP() << endless << " cannot be read here";
  ProcessOptions options;
  // The child's fileSizeLimit of 1 << 20, that is 1 MiB, keeps a copy that ran past the size taken
  // beforehand from growing large.
  options.fileSizeLimit = 1 << 20;
  const ProcessResult result = runProcess(
      qgpack(), {"create", out(), "--stub", dir.file("stub"), "--app-archive", endless}, options);
  // Status 1, not the usage status 2: the command line was valid and the failure happened while
  // packing.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "qgpack: " + endless + " changed while it was being packed\n");
  EXPECT_FALSE(fs::exists(out()));
}

// A pack ended by a signal leaves neither a launcher nor its half-written file.
TEST_F(QgpackTest, SignalsRemoveTheHalfWrittenOutput) {
  // A 256 MiB sparse source, given twice, makes the pack take long enough for a signal to arrive
  // while the half-written file exists.
  const std::string source = dir.file("big.jar");
  writeFile(source, "");
  ASSERT_EQ(::truncate(source.c_str(), 256LL << 20), 0);
  int caught = 0;
  // Each signal gets its own child; a run that finishes too quickly is skipped, but at least one
  // of the three must be caught.
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, _exit(127) runs only if execl fails, and it ends the child without running the
    // test process's exit handlers.
    if (pid == 0) {
      const std::string program = qgpack();
      const std::string output = out();
      const std::string stub = dir.file("stub");
      ::execl(program.c_str(), program.c_str(), "create", output.c_str(), "--stub", stub.c_str(),
              "--app-archive", source.c_str(), "--app-archive", source.c_str(), nullptr);
      ::_exit(127);
    }
    // Wait for the half-written file to appear, then end qgpack.
    bool started = false;
    // Polls up to 20000 times, sleeping 100 microseconds between scans, for a name that starts
    // with .setup.bin, the prefix the test treats as the half-written file.
    for (int i = 0; i < 20000 && !started; ++i) {
      for (const auto &item : fs::directory_iterator(dir.path()))
        started = started || item.path().filename().string().rfind(".setup.bin", 0) == 0;
      if (!started)
        ::usleep(100);
    }
    ::kill(pid, signalNumber);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // If the file never appeared, or qgpack exited with 0, the signal came too late; the finished
    // output is deleted so the next signal starts from a fresh state.
    if (!started || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      // qgpack finished before the signal could reach it; nothing to show this time.
      ::unlink(out().c_str());
      continue;
    }
    ++caught;
    // qgpack must end by this very signal and not by an exit code, and it must leave neither the
    // output nor any .setup.bin file.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
    EXPECT_FALSE(fs::exists(out()));
    for (const auto &item : fs::directory_iterator(dir.path()))
      EXPECT_NE(item.path().filename().string().rfind(".setup.bin", 0), 0u) << item.path();
  }
  EXPECT_GT(caught, 0) << "every pack ended before its signal";
}

TEST_F(QgpackTest, AFailedPackLeavesTheOldOutputInPlace) {
  // An existing output must come through a refused pack unchanged, byte for byte.
  writeFile(out(), "previous");
  const ProcessResult result = pack({"--jvm", dir.file("none.jvm")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(readFile(out()), "previous");
}

TEST_F(QgpackTest, ListSaysWhenAFileIsNoLauncher) {
  writeFile(dir.file("plain"), "plain text, no index");
  const ProcessResult result = runProcess(qgpack(), {"list", dir.file("plain")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "qgpack: " + dir.file("plain") + " is not a launcher file (no identification value)\n");
  // For list, a missing file is a usage error with status 2, while a readable file that is not a
  // launcher gives 1.
  EXPECT_EQ(runProcess(qgpack(), {"list", dir.file("none")}).status, 2);
}

TEST_F(QgpackTest, PrintsVersionAndHelp) {
  const ProcessResult version = runProcess(qgpack(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "qgpack 2.51\n");
  const ProcessResult help = runProcess(qgpack(), {"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind at position 0 checks that the help text begins with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: qgpack create OUTPUT", 0), 0u);
  const ProcessResult none = runProcess(qgpack(), {});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "qgpack: no command (try qgpack --help)\n");
}

namespace {
// One check scenario: the three source texts to write, whether create refuses them, and the
// findings it expects.
struct CheckCase {
  std::string name;
  std::string instructions;
  std::string launchScript;
  std::string jvmFile;
  bool refused;
  // What create prints on standard error and check on standard output, with "DIR/" for the
  // test directory (create names the source paths, check the entry names).
  std::string findings;
};

std::string inDirectory(const std::string &findings, const std::string &directory) {
  std::string text = findings;
  // Each DIR/ is replaced by directory. With dir.file("") this gives the absolute source paths
  // that create prints; with an empty string it gives bare entry names, so DIR/inst.txt:4 becomes
  // inst.txt:4 as check prints it.
  for (std::size_t at = text.find("DIR/"); at != std::string::npos; at = text.find("DIR/", at))
    text.replace(at, 4, directory);
  return text;
}
} // namespace

TEST_F(QgpackTest, ChecksRefuseWhatTheLauncherWouldNotLoadAndWarnAboutWhatItWouldMisread) {
  // These inputs produce no findings; every other case changes one or more of the three files.
  const std::string script =
      "INSTRUCTIONS:\n  INITIALIZE_UI\n  FIND_JVM 1 1\n  LAUNCH @S2@ 0\n/:\n";
  const std::string launch = "DESC: Tool\nCOMMAND: java %CP%() run\n";
  const std::string jvm = "JVM_EXE: bin/java\nJVM_PROPERTIES:\n  java.version=17...\n/:\n";
  // Refused cases are inputs the launcher could not load at all, namely syntax errors and a
  // missing INSTRUCTIONS list; all others only warn, and create still writes the file.
  const CheckCase cases[] = {
      {"clean", script, launch, jvm, false, ""},
      {"garbage as a script", "garbage\n", launch, jvm, true,
       "DIR/inst.txt:1: Syntax error in DIR/inst.txt at line 1 ==> Missing colon at the end of "
       "the tag name.\n"},
      {"a list without its end", script, launch, "JVM_PROPERTIES:\n  a=b\n", true,
       "DIR/a.jvm:1: Syntax error in DIR/a.jvm at line 1 ==> Missing /: tag completer.\n"},
      {"no INSTRUCTIONS", "DESC: x\n", launch, jvm, true,
       "DIR/inst.txt: no INSTRUCTIONS list: the launcher would run no script\n"},
      {"script mistakes",
       "INSTRUCTIONS:\n  FIND_JVM 1 1\n\n  JMP0 @N1@ NONE\n  GOTO @S1@\n  Launch x 0\n"
       "  LAUNCH \"@S2@ 0\n  EXIT 256 \"bad\"\n  EXIT 3 no java\n  :END\n  GOTO END\n/:\n",
       launch, jvm, false,
       "DIR/inst.txt:4: warning: label NONE does not exist\n"
       "DIR/inst.txt:6: warning: unknown instruction command Launch\n"
       "DIR/inst.txt:7: warning: the quotes of this line do not close\n"
       "DIR/inst.txt:8: warning: EXIT status 256 is not a number from 0 to 255\n"
       "DIR/inst.txt:9: warning: the message of EXIT ends at its first blank: put it in double "
       "quotes\n"},
      {"launch script mistakes", script,
       "DESC: Tool\nCONSOLE_OUTPUT: stdErr\nCOMMAND: java %SYSTEMPROP%(\"a\") run\n", jvm, false,
       "DIR/launch.txt:2: warning: CONSOLE_OUTPUT stdErr is not stdout, stderr or errors\n"
       "DIR/launch.txt:3: warning: Launch script error: SYSTEMPROP function requires 2 "
       "arguments.\n"},
      {"a quoted value that ends early", script,
       "COMMAND: \"/opt/my java/bin/java\" -jar app.jar\n", jvm, false,
       "DIR/launch.txt:1: warning: COMMAND: the text after the closing quote is dropped; inside "
       "a quoted value, write each quote twice\n"},
      {"unknown function", script, "COMMAND: %NOPE%()\n", jvm, false,
       "DIR/launch.txt:1: warning: Launch script error: Invalid function name (NOPE).\n"},
      {"JVM file without its keys", script, launch, "DESC: j\n", false,
       "DIR/a.jvm: warning: no JVM_EXE: no Java home can match this JVM file\n"
       "DIR/a.jvm: warning: no JVM_PROPERTIES: no Java home can be verified against this JVM "
       "file\n"},
  };
  for (const CheckCase &c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("inst.txt"), c.instructions);
    writeFile(dir.file("launch.txt"), c.launchScript);
    writeFile(dir.file("a.jvm"), c.jvmFile);
    // Removed first, so the exists check below reflects only this case's create.
    fs::remove(out());
    const std::vector<std::string> entries = {
        "--instructions", dir.file("inst.txt"), "--launch-script",  dir.file("launch.txt"),
        "--jvm",          dir.file("a.jvm"),    "--verify-archive", dir.file("lib.jar")};
    // --verify-archive is always passed, because FIND_JVM without it would add its own warning to
    // every case.
    const ProcessResult created = pack(entries);
    EXPECT_EQ(created.status, c.refused ? 2 : 0);
    EXPECT_EQ(created.out, "");
    EXPECT_EQ(created.err, inDirectory(c.findings, dir.file("")));
    EXPECT_EQ(fs::exists(out()), !c.refused);

    // Packed without the checks, the launcher carries the file for check to find again.
    std::vector<std::string> unchecked = entries;
    unchecked.push_back("--no-check");
    // --no-check packs even the refused inputs, so that check has a launcher to inspect.
    const ProcessResult forced = pack(unchecked);
    ASSERT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out + forced.err, "");
    const ProcessResult checked = runProcess(qgpack(), {"check", out()});
    // check exits 1 on any finding, warning and error alike, and prints the findings on standard
    // output with entry names instead of source paths.
    EXPECT_EQ(checked.status, c.findings.empty() ? 0 : 1);
    EXPECT_EQ(checked.out, inDirectory(c.findings, ""));
    EXPECT_EQ(checked.err, "");
  }
}

TEST_F(QgpackTest, ChecksWarnAboutWhatAPayloadLacks) {
  writeFile(dir.file("inst.txt"), "INSTRUCTIONS:\n  FIND_JVM 0 0\n  ILAUNCH 1 0\n/:\n");
  const ProcessResult created = pack({"--instructions", dir.file("inst.txt")});
  EXPECT_EQ(created.status, 0);
  EXPECT_EQ(created.err,
            dir.file("inst.txt") +
                ":2: warning: FIND_JVM without a verification archive (--verify-archive): no JVM "
                "can be verified\n" +
                dir.file("inst.txt") +
                ":3: warning: ILAUNCH without a launch script: it launches nothing\n");
}

TEST_F(QgpackTest, CheckSaysWhenAFileIsNoLauncher) {
  const ProcessResult checked = runProcess(qgpack(), {"check", dir.file("stub")});
  // check keeps status 1 for findings, so a file that is not a launcher gives 2 here, unlike with
  // list.
  EXPECT_EQ(checked.status, 2);
  EXPECT_EQ(checked.out, "");
  EXPECT_EQ(checked.err,
            "qgpack: " + dir.file("stub") + " is not a launcher file (no identification value)\n");
  EXPECT_EQ(runProcess(qgpack(), {"check", dir.file("missing")}).status, 2);
}
