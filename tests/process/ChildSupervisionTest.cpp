// What a launched wizard does is told truly by the built launcher: a wizard that dies of a
// signal, one that leaves a program writing behind, one that writes a lot, and a launcher
// started with almost no descriptors left.
#include "tests/process/LauncherProcessFixture.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace {

class ChildSupervisionTest : public LauncherProcessTest {
protected:
  // A launcher that launches the given command line (its launch script's COMMAND), with a
  // log file.
  std::string packCommandLauncher(const std::string &command) {
    writeFile(temp_.file("java.jvm"), "JVM_HOME: /opt\n");
    writeFile(temp_.file("launch.txt"), "COMMAND: " + command + "\n");
    return packScript("  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n",
                      {"--launch-script", temp_.file("launch.txt")});
  }
  std::string wizard(const std::string &script) {
    writeFile(temp_.file("wizard.sh"), script);
    return "sh " + temp_.file("wizard.sh");
  }
  std::string log() const { return readFile(temp_.file("run.log")); }
  std::vector<std::string> withLog() const { return {"-qg:log", temp_.file("run.log")}; }
};

bool processRuns(const std::string &pidFile) {
  const std::string pid = readFile(pidFile);
  return !pid.empty() && ::kill(std::stoi(pid), 0) == 0;
}

} // namespace

// A crashed or killed wizard is a failure with the shell's 128 + N, and its error output is
// shown, whether the signal ended the command's own process or a program below its shell.
TEST_F(ChildSupervisionTest, AWizardEndedByASignalFailsWithItsNumberAndShowsItsErrors) {
  struct Case {
    const char *signal;
    int number;
  } signals[] = {{"SEGV", SIGSEGV}, {"KILL", SIGKILL}, {"ABRT", SIGABRT}};
  for (const Case &c : signals) {
    const std::string dies =
        std::string("ulimit -c 0; echo the wizard broke >&2; kill -") + c.signal + " $$\n";
    struct Place {
      const char *what;
      std::string command;
    } places[] = {
        // The shell hands itself over to the wizard: the command's own process dies.
        {"own process", wizard(dies)},
        // The wizard runs below the shell, which reports its death.
        {"below the shell", wizard("sh -c '" + dies + "'\nexit $?\n")},
    };
    for (const Place &place : places) {
      SCOPED_TRACE(std::string(c.signal) + ", " + place.what);
      const std::string launcher = packCommandLauncher(place.command);
      const ProcessResult result = run(launcher, {});
      EXPECT_EQ(result.status, 128 + c.number);
      EXPECT_NE(result.out.find("the wizard broke"), std::string::npos) << result.out;
    }
  }
}

// A program the wizard left writing now and then does not hold the launcher: two seconds
// after the wizard's end the output is given up, and the program's next write ends it.
TEST_F(ChildSupervisionTest, AProgramLeftWritingDoesNotHoldTheLauncher) {
  const std::string pidFile = temp_.file("writer.pid");
  const std::string launcher = packCommandLauncher(wizard(
      "(while :; do echo tick; sleep 0.2; done) &\necho $! > " + pidFile + "\necho started\n"));
  const auto start = std::chrono::steady_clock::now();
  const ProcessResult result = run(launcher, withLog());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.status, 0);
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::milliseconds(4000));
  EXPECT_NE(log().find("started\ntick\n"), std::string::npos) << log();
  EXPECT_TRUE(waitUntil([&] { return !processRuns(pidFile); }, 5));
}

// Every byte of a large output reaches the log, far beyond the 8 MiB at which capture
// used to stop.
TEST_F(ChildSupervisionTest, TwentyMegabytesOfOutputReachTheLogWhole) {
  const std::string launcher = packCommandLauncher("seq 1 2800000; echo done >&2");
  const ProcessResult expected = runProcess("/bin/sh", {"-c", "seq 1 2800000"});
  ASSERT_GT(expected.out.size(), 20000000u);
  EXPECT_EQ(run(launcher, withLog()).status, 0);
  const std::string text = log();
  const std::string before = "StdOut:\n";
  const std::size_t begin = text.find(before);
  ASSERT_NE(begin, std::string::npos);
  const std::size_t end = text.find("\nErrOut:\ndone\n", begin);
  ASSERT_NE(end, std::string::npos);
  EXPECT_TRUE(text.compare(begin + before.size(), end - begin - before.size(), expected.out) == 0)
      << "the log holds " << end - begin - before.size() << " bytes of " << expected.out.size();
}

// With too few descriptors the launcher says so, with the system's reason, and never calls
// its intact file damaged.
TEST_F(ChildSupervisionTest, RunningOutOfDescriptorsIsReportedAsSuch) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer build's launcher is linked dynamically: with so few "
                  "descriptors its loader cannot open the sanitizer library";
#endif
  writeFile(temp_.file("app.jar"), "PK");
  writeFile(temp_.file("java.jvm"), "JVM_HOME: /opt\n");
  writeFile(temp_.file("launch.txt"),
            "COMMAND: echo launched %CP%()\nARCHIVE: %APPLICATION_ARCHIVE%()\n");
  const std::string launcher = packScript(
      "  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n",
      {"--launch-script", temp_.file("launch.txt"), "--app-archive", temp_.file("app.jar")});
  for (long limit = 4; limit <= 7; ++limit) {
    SCOPED_TRACE(limit);
    ProcessOptions options;
    options.openFilesLimit = limit;
    const ProcessResult result = run(launcher, {}, options);
    EXPECT_EQ(result.out.find("damaged"), std::string::npos) << result.out;
    EXPECT_EQ(result.status, 255) << result.out;
    EXPECT_NE(result.out.find("Too many open files"), std::string::npos) << result.out;
  }
}
