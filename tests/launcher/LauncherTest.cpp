// Launcher services, exercised in-process: options, variables, type byte, archives.
#include "launcher/Launcher.h"

#include "base/LauncherException.h"
#include "base/Log.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/Platform.h"
#include "payload/TempFiles.h"
#include "tests/support/LauncherFileBuilder.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class LauncherTest : public ::testing::Test {
protected:
  // Every test starts with a fresh launcher singleton, no registered temporary files, an empty
  // log, and a console captured in a temporary file; the test's own directory is the temporary
  // root.
  void SetUp() override {
    Launcher::resetForTesting();
    resetTempFilesForTesting();
    resetLogForTesting();
    console_ = std::tmpfile();
    resetConsoleForTesting(console_);
    setTempRoot(SString(temp_.path().c_str()));
    unsetenv("TMPDIR");
  }
  void TearDown() override {
    // The files this test registered are deleted first, and only then is the registry reset for
    // the next test.
    removeTempFiles();
    resetTempFilesForTesting();
    resetConsoleForTesting();
    std::fclose(console_);
  }

  // Flushes and rewinds the capture so it is read from the start; each call returns everything
  // written so far, not only the new part.
  std::string consoleText() {
    std::fflush(console_);
    std::rewind(console_);
    std::string text;
    for (int c; (c = std::fgetc(console_)) != EOF;)
      text.push_back(static_cast<char>(c));
    return text;
  }

  static StringDeque args(std::initializer_list<const char *> list) {
    StringDeque deque;
    for (const char *a : list)
      deque.add(SString(a));
    return deque;
  }

  TempDir temp_;
  std::FILE *console_ = nullptr;
};

TEST_F(LauncherTest, OptionsAreReadInOrderAndTheRestIsPassedOn) {
  Launcher &launcher = Launcher::instance();
  // Option names are matched case-sensitively: -qg:version prints the version text, while
  // -QG:VERSION is passed on. -silent, -console and -qg:log=x are also passed on, yet isSilent is
  // set. -qg:javaconsole and the value options are consumed together with their values. All 13
  // arguments remain in getAllArguments.
  const int result = launcher.run(
      args({"-qg:version", "-cp:p", "a.jar", "-QG:VERSION", "-silent", "-console",
            "-qg:javaconsole", "-qg:log=x", "-cp:a", "b.jar", "-qg:javahome", "/opt/jdk", "tail"}),
      "/opt/setup.bin");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(consoleText(), "2.51\n");
  EXPECT_EQ(launcher.getClasspathPrepend(), "a.jar");
  EXPECT_EQ(launcher.getClasspathAppend(), "b.jar");
  EXPECT_EQ(launcher.getUserJavaHome(), "/opt/jdk");
  EXPECT_TRUE(launcher.isJavaConsole());
  EXPECT_TRUE(isSilent());
  const StringDeque &extra = launcher.getExtraArguments();
  ASSERT_EQ(extra.count(), 5);
  EXPECT_EQ(extra.get(0), "-QG:VERSION");
  EXPECT_EQ(extra.get(1), "-silent");
  EXPECT_EQ(extra.get(2), "-console");
  EXPECT_EQ(extra.get(3), "-qg:log=x");
  EXPECT_EQ(extra.get(4), "tail");
  EXPECT_EQ(launcher.getAllArguments().count(), 13);
}

TEST_F(LauncherTest, ValueOptionsAsLastArgumentAreIgnored) {
  for (const char *option : {"-qg:tempdir", "-qg:javahome", "-cp:p", "-cp:a"}) {
    SCOPED_TRACE(option);
    Launcher::resetForTesting();
    Launcher &launcher = Launcher::instance();
    // A value option in last place has no value to take; it is dropped rather than passed on, and
    // the run still returns 0.
    EXPECT_EQ(launcher.run(args({"-qg:version", option}), "/opt/setup.bin"), 0);
    EXPECT_EQ(launcher.getExtraArguments().count(), 0);
  }
}

TEST_F(LauncherTest, MissingOptionValuesPrintTheirErrorAndFail) {
  Launcher &launcher = Launcher::instance();
  EXPECT_EQ(launcher.run(args({"-qg:version", "-qg:orig"}), "/opt/setup.bin"), -1);
  Launcher::resetForTesting();
  EXPECT_EQ(Launcher::instance().run(args({"-qg:version", "-qg:log"}), "/opt/setup.bin"), -1);
  Launcher::resetForTesting();
  EXPECT_EQ(Launcher::instance().run(args({"-qg:in"}), "/opt/setup.bin"), -1);
  // -qg:orig and -qg:log fail after the version was already printed, each with its own message.
  // The message for -qg:in names the option as '-in'.
  EXPECT_EQ(consoleText(), "2.51\nMissing original launcher file name.\n"
                           "2.51\nA log file name must be specified after the -log option on the "
                           "command line.\n"
                           "An input file name must follow the '-in' command line option.\n");
}

TEST_F(LauncherTest, OriginalLauncherDirIsTheTextBeforeTheLastSeparator) {
  struct Case {
    const char *original;
    const char *directory;
  } cases[] = {{"/opt/x/setup.bin", "/opt/x"},
               {"/setup.bin", ""},
               {"setup.bin", ""},
               {"C:\\x\\setup.exe", "C:\\x"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.original);
    Launcher::resetForTesting();
    Launcher &launcher = Launcher::instance();
    launcher.run(args({"-qg:orig", c.original, "-qg:version"}), "/tmp/copy/setup.bin");
    EXPECT_EQ(launcher.getOriginalLauncherName(), c.original);
    EXPECT_EQ(launcher.getOriginalLauncherDir(), c.directory);
    // Giving -qg:orig marks the run as a copy; the flag is cleared again before the next case.
    EXPECT_TRUE(launcher.isRunningAsCopy());
    launcher.setRunningAsCopy(false);
  }
}

TEST_F(LauncherTest, VariablesOutsideTheirRangeAreRefused) {
  Launcher &launcher = Launcher::instance();
  launcher.setStringVariable(10, "ten");
  launcher.setNumericVariable(5, -5);
  EXPECT_EQ(launcher.getStringVariable(10), "ten");
  EXPECT_EQ(launcher.getNumericVariable(5), -5);
  // Runs a call and returns the message of the LauncherException it throws, or "no error", so each
  // refusal is checked by its exact text.
  auto message = [](auto call) {
    try {
      call();
    } catch (const LauncherException &e) {
      return std::string(e.getMessage().cStr());
    }
    return std::string("no error");
  };
  // String variables accept 1 to 10, so 11 and 0 are refused. Numeric variables accept up to 5,
  // and -1 is refused.
  EXPECT_EQ(message([&] { launcher.getStringVariable(11); }), "Invalid string variable number: 11");
  EXPECT_EQ(message([&] { launcher.setStringVariable(0, "x"); }),
            "Invalid string variable number: 0");
  EXPECT_EQ(message([&] { launcher.getNumericVariable(6); }), "Invalid numeric variable number: 6");
  EXPECT_EQ(message([&] { launcher.setNumericVariable(-1, 1); }),
            "Invalid numeric variable number: -1");
}

TEST_F(LauncherTest, LauncherTypeIsReadOnceForTheOwnFile) {
  const std::string own = temp_.file("setup.bin");
  // The own file ends in a type byte of 2 followed by eight zero bytes; a file of only eight bytes
  // gives -1, just like a missing file.
  writeFile(own, std::string("stub") + '\x02' + std::string(8, '\0'));
  writeFile(temp_.file("short"), "12345678");
  Launcher &launcher = Launcher::instance();
  launcher.run(args({"-qg:version"}), SString(own.c_str()));
  EXPECT_EQ(launcher.getLauncherType(SString(temp_.file("short").c_str())), -1);
  EXPECT_EQ(launcher.getLauncherType(SString(temp_.file("missing").c_str())), -1);
  EXPECT_EQ(launcher.getLauncherType(SString(own.c_str())), 2);
  // Once read, the own type no longer depends on the file.
  std::remove(own.c_str());
  EXPECT_EQ(launcher.getLauncherType(SString(own.c_str())), 2);
}

TEST_F(LauncherTest, SideFileArchiveIsCopiedOnceAndMissingOnesAreRetried) {
  const std::string dir = temp_.file("product");
  ::mkdir(dir.c_str(), 0755);
  std::string content(10000, 'a');
  // The marker bytes at index 4095 and at the last index make the final content comparison
  // sensitive to those positions.
  content[4095] = 'b';
  content[9999] = 'c';
  // The side file's name contains a backslash, and the copy is named after the part following it,
  // as the endsWith check shows.
  writeFile(dir + "/x\\app.jar", content);
  Launcher &launcher = Launcher::instance();
  launcher.run(args({"-qg:version"}), SString((dir + "/setup.bin").c_str()));

  // A missing side file gives an empty name and is not remembered, so later calls still look on
  // disk.
  EXPECT_EQ(launcher.getApplicationArchive("missing.jar"), "");
  // A FIFO would never deliver an end, a device never stop: they count as missing.
  ASSERT_EQ(::mkfifo((dir + "/fifo.jar").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.jar").c_str()), 0);
  EXPECT_EQ(launcher.getApplicationArchive("fifo.jar"), "");
  EXPECT_EQ(launcher.getApplicationArchive("zero.jar"), "");
  const SString copied = launcher.getApplicationArchive("x\\app.jar");
  ASSERT_FALSE(copied.isEmpty());
  EXPECT_TRUE(copied.endsWith("/app.jar"));
  EXPECT_TRUE(copied.startsWith(temp_.path() + "/qgj"));
  EXPECT_EQ(readFile(copied.cStr()), content);
  // Once an archive has been copied, any name returns that copy, even a name with no file behind
  // it.
  EXPECT_EQ(launcher.getApplicationArchive("other.jar"), copied);
}

// A copy that cannot be written whole is an error with the system's error number.
TEST_F(LauncherTest, SideFileArchiveThatCannotBeWrittenIsAnError) {
  const std::string dir = temp_.file("product");
  ::mkdir(dir.c_str(), 0755);
  writeFile(dir + "/app.jar", std::string(100000, 'a'));
  Launcher &launcher = Launcher::instance();
  launcher.run(args({"-qg:version"}), SString((dir + "/setup.bin").c_str()));
  // The file size limit fails the write with EFBIG, as a full disk would with ENOSPC.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // A 100000-byte copy cannot fit under a 10000-byte file-size limit. SIGXFSZ is ignored so that
  // the oversized write fails with an error instead of ending the test process.
  const rlimit small{10000, saved.rlim_max};
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string message = "no error";
  try {
    launcher.getApplicationArchive("app.jar");
  } catch (const LauncherException &e) {
    message = e.getMessage().str();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // The limit and the signal disposition are restored before the check, so later tests run under
  // the normal settings.
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(message, "Error writing file = 27 There may not be enough temporary disk space. Try "
                     "using -qg:tempdir to use a temporary directory on a partition with more "
                     "disk space.");
}

} // namespace

namespace {

TEST_F(LauncherTest, EmbeddedArchiveIsExtractedOnceIntoATemporaryDirectory) {
  // The launcher file holds two application-archive entries with an instructions entry between
  // them.
  const std::string own = LauncherFileBuilder()
                              .add(FILE_APPLICATION_ARCHIVE, "old.jar", "first")
                              .add(FILE_INSTRUCTIONS, "inst.txt", "INSTRUCTIONS: x\n")
                              .add(FILE_APPLICATION_ARCHIVE, "app.jar", "archive")
                              .write(temp_.file("setup.bin"));
  Launcher &launcher = Launcher::instance();
  launcher.run(args({"-qg:version"}), SString(own.c_str()));
  launcher.getLauncherFile().readIndex(false);
  // A later archive entry wins.
  const SString archive = launcher.getApplicationArchive();
  EXPECT_TRUE(archive.startsWith(temp_.path() + "/qgj"));
  EXPECT_TRUE(archive.endsWith("/app.jar"));
  EXPECT_EQ(readFile(archive.cStr()), "archive");
  // The extracted file is overwritten, and the next call must return the same path without
  // extracting again.
  writeFile(archive.cStr(), "changed");
  EXPECT_EQ(launcher.getApplicationArchive(), archive);
  EXPECT_EQ(readFile(archive.cStr()), "changed") << "extracted a second time";
  // removeTempFiles deletes the archive, which shows it was registered as a temporary file.
  removeTempFiles();
  EXPECT_FALSE(pathExists(archive));
}

TEST_F(LauncherTest, SavedMatchIsARegisteredTemporaryFileNamingItself) {
  TagFile jvm;
  jvm.setValue("DESC", "Java 17");
  jvm.setValue("JVM_HOME", "/shipped/home");
  JVMMatch match("/opt/jdk", &jvm);
  match.setJVMTemp(true);
  // The saved file takes the match's home as JVM_HOME instead of the shipped one, its own path as
  // JVM_FILE, and JVM_TEMP 1 from the flag set on the match; each value follows its name, a colon
  // and two blanks.
  const SString path = Launcher::instance().saveMatchAsJVMFile(match);
  EXPECT_TRUE(path.startsWith(temp_.path() + "/qgj"));
  EXPECT_EQ(readFile(path.cStr()),
            "DESC:  Java 17\nJVM_HOME:  /opt/jdk\nJVM_FILE:  " + path.str() + "\nJVM_TEMP:  1\n");
  // The tag file in memory keeps the three values.
  EXPECT_EQ(jvm.getValue("JVM_FILE"), path);
  removeTempFiles();
  EXPECT_FALSE(pathExists(path));
}

// Exit code 232 from a launcher of type 0 or 2 is a quiet failure; every other failure shows
// the wizard's error output.
TEST_F(LauncherTest, QuietExitRuleDependsOnTheLauncherType) {
  struct Case {
    int type;
    int result;
    bool shown;
  } cases[] = {{0, 232, false}, {2, 232, false}, {1, 232, true}, {0, 1, true},
               {2, -1, true},   {1, 0, false},   {0, 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " result " << c.result);
    Launcher::resetForTesting();
    resetConsoleForTesting(console_);
    // Each case writes its own launcher file carrying that type byte and runs it with -qg:silent,
    // so the type is read from the own file.
    const std::string own = LauncherFileBuilder()
                                .launcherType(static_cast<std::uint8_t>(c.type))
                                .write(temp_.file("setup" + std::to_string(c.type) + ".bin"));
    Launcher &launcher = Launcher::instance();
    launcher.run(args({"-qg:silent"}), SString(own.c_str()));
    EXPECT_EQ(launcher.showsLaunchErrorOutput(c.result), c.shown);
  }
  // What is shown is the captured error output, unless silent.
  Launcher::resetForTesting();
  // Rewinding puts the following output at the start of the captured file.
  std::rewind(console_);
  resetConsoleForTesting(console_);
  Launcher &launcher = Launcher::instance();
  launcher.setLaunchErrorOutput("Exception in thread main");
  // Result 1 shows the captured output and result 0 shows nothing, so the text appears exactly
  // once.
  launcher.reportLaunchErrorOutput(1);
  launcher.reportLaunchErrorOutput(0);
  EXPECT_EQ(consoleText(), "Exception in thread main\n");
}

} // namespace

namespace {

// A platform whose child processes fail in a way no code of the launcher expects.
class FailingPlatform final : public LinuxPlatformImpl {
public:
  int runCommand(const SString &, const CommandOptions &) override {
    // std::runtime_error is not a LauncherException, so it reaches the run's catch for unknown
    // failures.
    throw std::runtime_error("the platform broke");
  }
};

// An exception of no known kind must not escape the run: it would end the process without
// the temporary-file guard.
TEST_F(LauncherTest, AnUnexpectedFailureEndsTheRunWithMinusOne) {
  TagFile jvm;
  jvm.setValue("JVM_HOME", "/opt/java");
  jvm.write(SString(temp_.file("java.jvm")));
  // The instructions LAUNCH the written JVM file, and the launch script's ARCHIVE line extracts
  // app.jar on the way to the command that the failing platform refuses.
  const std::string own =
      LauncherFileBuilder()
          .add(FILE_INSTRUCTIONS, "inst.txt",
               "INSTRUCTIONS:\n  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n/:\n")
          .add(FILE_LAUNCH_SCRIPT, "launch.txt",
               "COMMAND: java %CP%()\nARCHIVE: %APPLICATION_ARCHIVE%()\n")
          .add(FILE_APPLICATION_ARCHIVE, "app.jar", "archive")
          .write(temp_.file("setup.bin"));
  FailingPlatform failing;
  setPlatformForTesting(&failing);
  const int result = Launcher::instance().run(args({}), SString(own.c_str()));
  setPlatformForTesting(nullptr);
  EXPECT_EQ(result, -1);
  // The unknown exception's message is printed after a blank line, and run returns -1 instead of
  // letting the exception propagate.
  EXPECT_EQ(consoleText(), "\nUnexpected failure: the platform broke\n");
  // The archive extracted on the way is still registered, so the guard removes it.
  bool extracted = false;
  // Any entry whose name starts with qgj counts as extracted; one must exist before
  // removeTempFiles, and none afterwards.
  for (const auto &item : std::filesystem::directory_iterator(temp_.path()))
    extracted = extracted || item.path().filename().string().rfind("qgj", 0) == 0;
  EXPECT_TRUE(extracted);
  removeTempFiles();
  for (const auto &item : std::filesystem::directory_iterator(temp_.path()))
    EXPECT_NE(item.path().filename().string().rfind("qgj", 0), 0u) << item.path();
}

} // namespace

namespace {

// The search action reports a failure of no known kind in the log and writes no result;
// the action itself ends normally.
TEST_F(LauncherTest, AnUnexpectedFailureOfTheSearchActionIsLogged) {
  const std::string home = temp_.file("jdk");
  std::filesystem::create_directories(home + "/bin");
  writeFile(home + "/bin/java", "#!/bin/sh\n");
  ::chmod((home + "/bin/java").c_str(), 0755);
  // The path hint points at a home with an executable bin/java, so the search has a candidate
  // whose verification the failing platform breaks.
  writeFile(temp_.file("java.jvm"),
            "JVM_EXE: bin/java\nJVM_PROPERTIES:\n  a=b\n/:\nPATH_HINT: " + home + "\n");
  writeFile(temp_.file("input.tag"),
            "ACTION: SEARCH\nJVM: " + temp_.file("java.jvm") + "\nVERIFY_CLASSPATH: \"\"\"" +
                temp_.file("v.jar") +
                "\"\"\"\nVERIFY_CLASS_NAME: Verify\nLOGFILE: " + temp_.file("run.log") + "\n");
  const std::string own = LauncherFileBuilder().write(temp_.file("setup.bin"));
  FailingPlatform failing;
  setPlatformForTesting(&failing);
  const int result = Launcher::instance().run(args({"-qg:in", temp_.file("input.tag").c_str()}),
                                              SString(own.c_str()));
  setPlatformForTesting(nullptr);
  // The action ends normally: run returns 0, nothing reaches the console, and the failure appears
  // only as the last line of the log named in the input file.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(consoleText(), "");
  const std::string log = readFile(temp_.file("run.log"));
  EXPECT_TRUE(log.ends_with("\nERROR: Unexpected failure in search.\n")) << log;
}

} // namespace
