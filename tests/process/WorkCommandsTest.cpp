// The work commands run by the built launcher: FIND_JVM, VERIFY, INSTALL_JVM and
// EXECUTE_LAUNCHER, with fake JVMs and installers made of shell scripts.
#include "tests/process/LauncherProcessFixture.h"
#include "tests/support/FakeJava.h"

#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

namespace {

class WorkCommandsTest : public LauncherProcessTest {
protected:
  void SetUp() override {
    // The launch script copies the JVM file it was given, so that the test can read it
    // after the run has removed its temporary files; then it starts the JVM.
    writeFile(temp_.file("launch.txt"),
              "DESC: Product\nCOMMAND: \"cp \"\"@JVM_FILE@\"\" " + temp_.file("launched.jvm") +
                  " 2>/dev/null; \"\"@JVM_HOME@/@JVM_EXE@\"\" launched\"\n");
  }
  std::string packProduct(const std::string &script, std::vector<std::string> more = {}) {
    more.insert(more.begin(), {"--launch-script", temp_.file("launch.txt"), "--verify-archive",
                               verifyArchivePath()});
    return packScript(script, more);
  }
  // A JVM installer that unpacks a copy of bundled into its working directory and leaves the
  // "jvm" file there; then runs more.
  std::string writeInstaller(const FakeJava &bundled, const std::string &more = "") {
    writeFile(temp_.file("installer.sh"),
              "#!/bin/sh\nmkdir -p bin\ncp " + bundled.executable() +
                  " bin/java\nprintf 'DESC: Bundled\\nJVM_EXE: bin/java\\n' > jvm\n" + more);
    return temp_.file("installer.sh");
  }
};

} // namespace

TEST_F(WorkCommandsTest, FindJVMSavesTheMatchForTheLaunch) {
  FakeJava java(temp_.file("jdk"));
  java.setProperty("qg.fake.version", "17");
  const std::string jvmFile = writeFakeJVMFile(temp_.file("fake.jvm"), "17");
  const std::string launcher = packProduct(
      "  FIND_JVM 1 1\n  JMP0 @N1@ NONE\n  LAUNCH @S2@ 0\n  :NONE\n", {"--jvm", jvmFile});
  const ProcessResult result =
      run(launcher, {"-qg:javahome", java.home(), "-qg:log", temp_.file("run.log")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(java.arguments(), std::vector<std::string>{"launched"});
  // The saved JVM file names the home and itself.
  const std::string saved = readFile(temp_.file("launched.jvm"));
  EXPECT_NE(saved.find("JVM_HOME:  " + java.home() + "\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("JVM_FILE:  " + temp_.path() + "/qgj"), std::string::npos) << saved;
  EXPECT_NE(saved.find("JVM_TEMP:  0\n"), std::string::npos) << saved;
  const std::string log = readFile(temp_.file("run.log"));
  EXPECT_NE(log.find("Finding a JVM\n"), std::string::npos);
  EXPECT_NE(log.find("Matching JVM home is " + java.home() + "\nMatching JVM file is " +
                     temp_.path() + "/qgj"),
            std::string::npos)
      << log;
  EXPECT_FALSE(anyTemporaryLeft());
}

// A home is data from the search to the launch: whatever its name holds, the JVM found there
// is verified and launched at exactly its path, and nothing in the name runs.
TEST_F(WorkCommandsTest, OddHomesAreFoundAndLaunchedAtTheirPath) {
  const std::string jvmFile = writeFakeJVMFile(temp_.file("fake.jvm"), "17");
  const std::string launcher = packProduct(
      "  FIND_JVM 0 1\n  JMP0 @N1@ NONE\n  LAUNCH @S2@ 0\n  :NONE\n", {"--jvm", jvmFile});
  for (const std::string name :
       {"user@example.org/jdk", "my jdk $(touch pwned) `touch pwned` \"q\" 'q' \\x",
        "%CP%() @JVM_EXE@ #HOME# @@ %% ##"}) {
    SCOPED_TRACE(name);
    FakeJava java(temp_.file(name));
    java.setProperty("qg.fake.version", "17");
    const ProcessResult result = run(launcher, {"-qg:javahome", java.home()});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(java.runs(), 2) << "verified, then launched";
    EXPECT_EQ(java.arguments(), std::vector<std::string>{"launched"});
    EXPECT_EQ(java.environment("JAVA_HOME"), java.home());
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.file("pwned")));
  EXPECT_FALSE(std::filesystem::exists(temp_.path() + "/../pwned"));
}

TEST_F(WorkCommandsTest, FindJVMWithoutAJVMGoesOnOrSaysSo) {
  const std::string jvmFile = writeFakeJVMFile(temp_.file("fake.jvm"), "17");
  const std::string script = "  FIND_JVM 0 0\n  JMP0 @N1@ NONE\n  LAUNCH @S2@ 0\n  :NONE\n";
  const ProcessResult quiet = run(packProduct(script, {"--jvm", jvmFile}), {});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "Product\n");
  const ProcessResult told =
      run(packProduct("  FIND_JVM 1 1\n", {"--jvm", jvmFile}), {"-qg:log", temp_.file("run.log")});
  EXPECT_EQ(told.status, 0);
  const std::string text = "A suitable JVM could not be found. Please run the program again using "
                           "the option -qg:javahome <JAVA HOME DIR>";
  EXPECT_NE(told.out.find("\nSearching for Java(tm) Virtual Machine...\n"), std::string::npos)
      << told.out;
  EXPECT_NE(told.out.find(text + "\n"), std::string::npos) << told.out;
  const std::string log = readFile(temp_.file("run.log"));
  EXPECT_NE(log.find("\n" + text + "\n"), std::string::npos);
  // The log says what was examined; the console keeps its texts.
  EXPECT_LT(log.find("No JVM matched. Examined:\n"), log.find("\n" + text + "\n")) << log;
  EXPECT_EQ(told.out.find("No JVM matched"), std::string::npos);
}

TEST_F(WorkCommandsTest, VerifyChecksAJVMFileOfThePayload) {
  FakeJava java(temp_.file("jdk"));
  java.setProperty("qg.fake.version", "17");
  const std::string jvmFile = writeFakeJVMFile(temp_.file("fake.jvm"), "17");
  // Entries: 0 script, 1 launch script, 2 verification class, 3 JVM file.
  const std::string launcher =
      packProduct("  VERIFY 1 1 3\n  JMP0 @N1@ NONE\n  ILAUNCH 3 0\n  :NONE\n", {"--jvm", jvmFile});
  const ProcessResult valid =
      run(launcher, {"-qg:javahome", java.home(), "-qg:log", temp_.file("valid.log")});
  EXPECT_EQ(valid.status, 0);
  EXPECT_NE(
      valid.out.find("\nSearching for Java(tm) Virtual Machine...\n\nVerifying Fake Java 17\n"),
      std::string::npos)
      << valid.out;
  EXPECT_EQ(java.runs(), 2) << "verified, then launched";
  EXPECT_NE(readFile(temp_.file("valid.log"))
                .find("\nAfter VERIFY, the jvm home is " + java.home() + "\n"),
            std::string::npos);

  struct Case {
    const char *script;
    std::string out;
    std::string logged;
  } cases[] = {
      {"  VERIFY 0 0 9\n", "Cannot verify jvm file at index 9 because it does not exist.\n",
       "\nERROR: Cannot verify jvm file at index 9 because it does not exist.\n"},
      {"  VERIFY 0 1 1\n",
       "To verify a JVM, use an index of a jvm file. The index passed in was 1 which corresponds "
       "to the file named launch.txt\n",
       "\nERROR: To verify a JVM"},
      {"  VERIFY 0 1 3\n", "The JVM is not valid.\n", "\nIn VERIFY, the jvm is invalid.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    std::filesystem::remove(temp_.file("run.log"));
    const ProcessResult result =
        run(packProduct(c.script, {"--jvm", jvmFile}),
            {"-qg:javahome", temp_.file("none"), "-qg:log", temp_.file("run.log")});
    EXPECT_EQ(result.out, "Product\n" + c.out);
    EXPECT_NE(readFile(temp_.file("run.log")).find(c.logged), std::string::npos);
  }

  // Instructions run from extracted files in the same command line: the payload's JVM files
  // were never parsed, so the one named by id cannot be read.
  const std::string out = temp_.file("out");
  std::filesystem::create_directory(out);
  ProcessOptions options;
  options.workingDirectory = out;
  const ProcessResult unread = run(packProduct("  VERIFY 0 0 3\n", {"--jvm", jvmFile}),
                                   {"-qg:extract", "-qg:in", "input.tag"}, options);
  EXPECT_EQ(unread.status, 255);
  EXPECT_TRUE(unread.out.ends_with("\nThe jvm file with file id 3 could not be read.\n"))
      << unread.out;
}

// The installer runs in the destination and leaves a JVM and its "jvm" file there.
TEST_F(WorkCommandsTest, InstallJVMRunsTheBundledInstaller) {
  FakeJava bundled(temp_.file("bundled"));
  writeInstaller(bundled, "echo installed\n");
  const std::string launcher =
      packProduct("  INSTALL_JVM 1\n  JMP0 @N1@ NONE\n  LAUNCH @S1@ 0\n  :NONE\n",
                  {"--jvm-installer", temp_.file("installer.sh")});
  const ProcessResult result = run(launcher, {});
  EXPECT_EQ(result.status, 0);
  // A dot for the extraction, one for what the installer wrote; the end closes the row.
  EXPECT_EQ(result.out, "Product\n\nPreparing Java(tm) Virtual Machine...\n..\n");
  EXPECT_EQ(bundled.arguments(), std::vector<std::string>{"launched"});
  // The JVM was installed into a temporary directory, which went with the run.
  EXPECT_EQ(bundled.workingDirectory(), temp_.path());
  const std::string saved = readFile(temp_.file("launched.jvm"));
  EXPECT_NE(saved.find("JVM_TEMP:  1\n"), std::string::npos) << saved;
  EXPECT_FALSE(anyTemporaryLeft());

  // Without a "jvm" file nothing is installed; without an installer the run ends.
  writeFile(temp_.file("installer.sh"), "#!/bin/sh\ntrue\n");
  const ProcessResult none =
      run(packProduct("  INSTALL_JVM 0\n  JMP0 @N1@ NONE\n  LAUNCH @S1@ 0\n  :NONE\n",
                      {"--jvm-installer", temp_.file("installer.sh")}),
          {"-qg:log", temp_.file("run.log")});
  EXPECT_EQ(none.status, 0);
  EXPECT_NE(readFile(temp_.file("run.log")).find("ERROR: Invalid bundled JVM. Missing 'jvm' file."),
            std::string::npos);
  const ProcessResult missing = run(packProduct("  INSTALL_JVM 0\n"), {});
  EXPECT_EQ(missing.status, 255);
  EXPECT_EQ(missing.out, "Product\nNo JVM installer was included in the launcher.\n");
  // Asked for a destination in silent mode, nothing is installed.
  const ProcessResult silent =
      run(packProduct("  INSTALL_JVM 2\n  JMP0 @N1@ NONE\n  LAUNCH @S1@ 0\n  :NONE\n",
                      {"--jvm-installer", temp_.file("installer.sh")}),
          {"-qg:silent"});
  EXPECT_EQ(silent.status, 0);
  EXPECT_EQ(silent.out, "");
}

// The second launcher gets the user's arguments exactly, after "-qg:orig" and the path of
// the first; its copy removes itself when it ends, and the first leaves nothing behind.
TEST_F(WorkCommandsTest, ExecuteLauncherHandsTheRunToTheEmbeddedLauncher) {
  FakeJava java(temp_.file("jdk"));
  const std::string jvmFile =
      writeFakeJVMFile(temp_.file("fake.jvm"), "17", "JVM_HOME: " + java.home() + "\n");
  writeFile(temp_.file("second-launch.txt"),
            "COMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" %LAUNCHER_FILE%() %LAUNCHER_DIR%()\"\n");
  writeFile(temp_.file("second.txt"), "INSTRUCTIONS:\n  LAUNCH \"" + jvmFile + "\" 0\n/:\n");
  pack("second.bin", {"--stub", launcherStubPath(), "--instructions", temp_.file("second.txt"),
                      "--launch-script", temp_.file("second-launch.txt")});
  const std::string launcher =
      packProduct("  EXECUTE_LAUNCHER 99\n  EXECUTE_LAUNCHER 3\n  INITIALIZE_UI\n",
                  {"--launcher", temp_.file("second.bin")});
  const std::vector<std::string> user = {"plain", "two words", "quote \" and \\ back", "$HOME"};
  // The log option is the second launcher's too: it takes it, and the wizard never sees it.
  std::vector<std::string> all = {"-qg:log", temp_.file("run.log")};
  all.insert(all.end(), user.begin(), user.end());
  const ProcessResult result = run(launcher, all);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(
      readFile(temp_.file("run.log")).find("ERROR: Unable to execute the embedded launcher.\n"),
      std::string::npos);
  const std::vector<std::string> arguments = java.arguments();
  ASSERT_EQ(arguments.size(), 2u + user.size()) << testing::PrintToString(arguments);
  // The copy runs from a directory of its own, but its media is the first launcher's.
  EXPECT_EQ(arguments[1], temp_.path());
  EXPECT_EQ(std::vector<std::string>(arguments.begin() + 2, arguments.end()), user);
  EXPECT_FALSE(std::filesystem::exists(arguments[0]));
  EXPECT_FALSE(anyTemporaryLeft());
}

// Whatever program the payload carries takes over a clean slate: its output starts on a
// line of its own, and SIGPIPE, which this launcher ignores, is not ignored in it.
TEST_F(WorkCommandsTest, TheEmbeddedProgramStartsOnAFreshLineWithDefaultSignals) {
  writeFile(temp_.file("second.sh"),
            "#!/bin/sh\necho \"second $*\"\ngrep SigIgn /proc/$$/status > " +
                temp_.file("ignored") + "\n");
  // Entries: 0 script, 1 launch script, 2 verification class, 3 launcher.
  const std::string launcher = packProduct("  INITIALIZE_UI\n  EXECUTE_LAUNCHER 3\n",
                                           {"--launcher", temp_.file("second.sh")});
  const ProcessResult result = run(launcher, {"a", "b"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(
      std::regex_match(result.out, std::regex("Product\n\nInitializing Product\\.\\.\\.\n\\.+\n"
                                              "second -qg:orig " +
                                              launcher + " a b\n")))
      << result.out;
  const std::string ignored = readFile(temp_.file("ignored"));
  ASSERT_EQ(ignored.rfind("SigIgn:", 0), 0u) << ignored;
  EXPECT_EQ(std::stoull(ignored.substr(7), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << ignored;
}

namespace {

// Runs a command line in a shell of its own; its exit status.
int shell(const std::string &command) {
  return runProcess("/bin/sh", {"-c", command}).status;
}

// The text of a tmux window.
std::string screen(const std::string &session) {
  return runProcess("/usr/bin/env", {"tmux", "capture-pane", "-p", "-t", session}).out;
}

} // namespace

// As a person would: the launcher asks in a real terminal, the user types a directory
// (relative, and not there yet) and presses Enter.
TEST_F(WorkCommandsTest, InstallJVMAsksForTheDestinationInATerminal) {
  if (shell("command -v tmux") != 0)
    GTEST_SKIP() << "tmux is not installed";
  FakeJava bundled(temp_.file("bundled"));
  writeInstaller(bundled);
  const std::string launcher =
      packProduct("  INSTALL_JVM 2\n  JMP0 @N1@ NONE\n  LAUNCH @S1@ 0\n  :NONE\n",
                  {"--jvm-installer", temp_.file("installer.sh")});
  const std::string session = "qgtest" + std::to_string(::getpid());
  const std::string command = "cd " + temp_.path() + " && TMPDIR=" + temp_.path() + " " + launcher +
                              "; echo $? > " + temp_.file("status") + "; sleep 30";
  ASSERT_EQ(runProcess("/usr/bin/env", {"tmux", "new-session", "-d", "-s", session, "-x", "120",
                                        "-y", "30", "/bin/sh", "-c", command})
                .status,
            0);
  const auto waitFor = [&](const auto &done) {
    for (int i = 0; i < 300 && !done(); ++i)
      ::usleep(20000);
    return done();
  };
  const std::string prompt = "Supply the destination directory for the Java Virtual Machine:";
  EXPECT_TRUE(waitFor([&] { return screen(session).find(prompt) != std::string::npos; }))
      << screen(session);
  runProcess("/usr/bin/env", {"tmux", "send-keys", "-t", session, "typed/jvm", "Enter"});
  EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(temp_.file("status")); }))
      << screen(session);
  runProcess("/usr/bin/env", {"tmux", "kill-session", "-t", session});

  EXPECT_EQ(readFile(temp_.file("status")), "0\n");
  // The typed directory was made absolute, created, and stays after the run.
  const std::string destination = temp_.file("typed/jvm");
  EXPECT_EQ(bundled.arguments(), std::vector<std::string>{"launched"});
  EXPECT_EQ(bundled.workingDirectory(), temp_.path());
  EXPECT_NE(readFile(destination + "/jvm").find("JVM_HOME:  " + destination + "\n"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(destination + "/bin/java"));
}

TEST_F(WorkCommandsTest, ADestinationThatCannotBeMadeInstallsNothing) {
  writeFile(temp_.file("installer.sh"), "#!/bin/sh\nprintf 'JVM_EXE: bin/java\\n' > jvm\n");
  ProcessOptions options;
  options.input = "/proc/qgtest/jvm\n";
  const ProcessResult result =
      run(packProduct("  INSTALL_JVM 2\n  JMP0 @N1@ NONE\n  LAUNCH @S1@ 0\n  :NONE\n",
                      {"--jvm-installer", temp_.file("installer.sh")}),
          {"-qg:log", temp_.file("run.log")}, options);
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("Supply the destination directory for the Java Virtual Machine:\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(readFile(temp_.file("run.log"))
                .find("ERROR: Cannot create the JVM destination /proc/qgtest/jvm: No such file or "
                      "directory\n"),
            std::string::npos)
      << readFile(temp_.file("run.log"));
}

namespace {

// A tmpfs mounted noexec for as long as it lives, where the machine allows it.
class NoExecMount {
public:
  explicit NoExecMount(std::string path) : path_(std::move(path)) {
    std::filesystem::create_directory(path_);
    mounted_ = shell("mount -t tmpfs -o noexec,size=16m tmpfs '" + path_ + "' 2>/dev/null") == 0;
  }
  NoExecMount(const NoExecMount &) = delete;
  NoExecMount &operator=(const NoExecMount &) = delete;
  ~NoExecMount() {
    if (mounted_)
      shell("umount '" + path_ + "'");
  }
  bool mounted() const { return mounted_; }

private:
  std::string path_;
  bool mounted_ = false;
};

} // namespace

// An installer or a second launcher that cannot run says where and what to do about it.
TEST_F(WorkCommandsTest, ATemporaryDirectoryWithoutProgramsEndsTheRun) {
  const std::string root = temp_.file("noexec");
  NoExecMount mount(root);
  if (!mount.mounted())
    GTEST_SKIP() << "cannot mount a noexec file system here";
  // A fresh tmpfs is writable by everybody; a destination typed below it must be the user's.
  ::chmod(root.c_str(), 0755);
  writeFile(temp_.file("installer.sh"), "#!/bin/sh\nprintf 'JVM_EXE: bin/java\\n' > jvm\n");
  // Entries: 0 script, 1 launch script, 2 verification class, 3 installer, 4 launcher.
  for (const char *script : {"  INSTALL_JVM 0\n", "  EXECUTE_LAUNCHER 4\n"}) {
    SCOPED_TRACE(script);
    const std::string launcher = packProduct(script, {"--jvm-installer", temp_.file("installer.sh"),
                                                      "--launcher", temp_.file("installer.sh")});
    ProcessOptions options;
    options.environment.push_back("TMPDIR=" + root);
    const ProcessResult result = run(launcher, {"-qg:tempdir", root}, options);
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.out.find("Programs cannot run from " + root + "/qgj"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(": its file system is mounted noexec. Please run the program "
                              "again using the option -qg:tempdir <temp dir> to name a "
                              "directory where they can.\n"),
              std::string::npos)
        << result.out;
  }
  // A destination the user typed is named as typed, with advice about the destination.
  const std::string launcher =
      packProduct("  INSTALL_JVM 2\n", {"--jvm-installer", temp_.file("installer.sh")});
  ProcessOptions options;
  options.input = root + "/typed\n";
  const ProcessResult result = run(launcher, {}, options);
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.out.find("Programs cannot run from " + root +
                            "/typed: its file system is mounted noexec. Please choose another "
                            "destination for the Java(tm) Virtual Machine.\n"),
            std::string::npos)
      << result.out;
}

// A home named with -qg:javahome that does not pass is reported, with the reason, in the log
// and on the console of a search that shows its status, and only there.
TEST_F(WorkCommandsTest, ARefusedJavaHomeOfTheUserIsReported) {
  FakeJava old(temp_.file("jdk11"));
  old.setProperty("qg.fake.version", "11");
  const std::string jvmFile = writeFakeJVMFile(temp_.file("fake.jvm"), "17");
  const std::string notAccepted = "The Java home given with -qg:javahome, " + old.home() +
                                  ", was not accepted: for Fake Java 17: qg.fake.version is "
                                  "11, wanted 17";
  struct Case {
    std::string findLine;
    bool shown;
  };
  for (const Case &c : {Case{"FIND_JVM 1 0", true}, Case{"FIND_JVM 0 1", false}}) {
    SCOPED_TRACE(c.findLine);
    const std::string launcher = packProduct("  " + c.findLine + "\n", {"--jvm", jvmFile});
    std::filesystem::remove(temp_.file("run.log"));
    const ProcessResult result =
        run(launcher, {"-qg:javahome", old.home(), "-qg:log", temp_.file("run.log")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find(notAccepted + "\n") != std::string::npos, c.shown) << result.out;
    EXPECT_NE(readFile(temp_.file("run.log")).find("WARNING: " + notAccepted + "\n"),
              std::string::npos);
  }
}
