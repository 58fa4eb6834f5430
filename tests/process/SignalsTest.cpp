// Termination signals sent to the built launcher: while a wizard, a verification or an
// extraction runs, and while nothing but the script runs. The launcher passes the signal on,
// removes its temporary files and exits with 128 + the signal number.
#include "tests/process/LauncherProcessFixture.h"
#include "tests/support/FakeJava.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace {

// An interactive shell in a tmux terminal of its own, for as long as it lives, into which a
// test types as a person would.
class Terminal {
public:
  Terminal() : session_("qgsignals" + std::to_string(::getpid())) {
    available_ = runProcess("/bin/sh", {"-c", "command -v tmux"}).status == 0 &&
                 tmux({"new-session", "-d", "-s", session_, "-x", "150", "-y", "30",
                       "bash --norc --noprofile"}) == 0;
  }
  Terminal(const Terminal &) = delete;
  Terminal &operator=(const Terminal &) = delete;
  ~Terminal() {
    if (available_)
      tmux({"kill-session", "-t", session_});
  }
  bool available() const { return available_; }
  // Keys as tmux names them: text, "Enter", "C-c", "C-z".
  void type(const std::string &keys) { tmux({"send-keys", "-t", session_, keys}); }
  void typeLine(const std::string &line) { tmux({"send-keys", "-t", session_, line, "Enter"}); }
  std::string screen() const {
    return runProcess("/usr/bin/env", {"tmux", "capture-pane", "-p", "-t", session_}).out;
  }

private:
  int tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), "tmux");
    return runProcess("/usr/bin/env", arguments).status;
  }
  std::string session_;
  bool available_ = false;
};

// Gone, or a zombie that nobody has reaped yet.
bool hasEnded(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

class SignalsTest : public LauncherProcessTest {
protected:
  ProcessOptions options() const {
    ProcessOptions options;
    options.environment.push_back("TMPDIR=" + temp_.path());
    options.unsetVariables = {"LANG", "LC_ALL", "LC_CTYPE"};
    return options;
  }
  bool anyTemporaryLeft(const std::string &directory) const {
    for (const auto &item : std::filesystem::directory_iterator(directory)) {
      const std::string name = item.path().filename().string();
      if (name.rfind("qgj", 0) == 0 || name.find(".qgj") != std::string::npos)
        return true;
    }
    return false;
  }
  // A launcher whose wizard is a shell script that marks when it starts and which signals
  // it saw. The archive makes the launch create a temporary directory.
  std::string packWizardLauncher(const std::string &script, const std::string &wizard) {
    writeFile(temp_.file("wizard.sh"), wizard);
    writeFile(temp_.file("app.jar"), "PK");
    writeFile(temp_.file("java.jvm"), "JVM_HOME: /opt\n");
    writeFile(temp_.file("launch.txt"), "COMMAND: sh " + temp_.file("wizard.sh") +
                                            " %CP%()\nARCHIVE: %APPLICATION_ARCHIVE%()\n");
    return packScript(script, {"--launch-script", temp_.file("launch.txt"), "--app-archive",
                               temp_.file("app.jar")});
  }
};

} // namespace

TEST_F(SignalsTest, AWizardGetsTheSignalAndTheLauncherCleansUp) {
  const std::string launcher = packWizardLauncher("  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n",
                                                  "trap 'echo TERM > " + temp_.file("saw") +
                                                      "; exit 0' TERM\nsleep 30 &\ntouch " +
                                                      temp_.file("ready") + "\nwait\n");
  RunningProcess running = startProcess(launcher, {}, options());
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_.file("ready")); }));
  running.signal(SIGTERM);
  const ProcessResult result = running.wait();
  EXPECT_EQ(result.status, 143);
  EXPECT_EQ(readFile(temp_.file("saw")), "TERM\n");
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
}

// A wizard's shutdown work takes a moment and writes to its output: the launcher keeps
// reading and waits for every process of the wizard's group, also one that the wizard's
// shell left behind, before it removes the temporary files and exits.
TEST_F(SignalsTest, TheLauncherWaitsForTheWizardsShutdownWork) {
  const std::string done = temp_.file("done");
  const std::string shutdown = "sleep 0.5; echo shutting down; echo ok > " + done;
  struct Case {
    const char *what;
    std::string wizard;
  } cases[] = {
      // Ready once every process is there to get the signal: one started later would not
      // get it, and would be waited for until the launcher kills it.
      {"the wizard itself", "trap '" + shutdown + "; exit 0' TERM\nsleep 30 &\ntouch " +
                                temp_.file("ready") + "\nwait\n"},
      // The shell ends at once; the program it started in the background has the work to do.
      {"a program the wizard left", "trap 'exit 0' TERM\n(trap '" + shutdown +
                                        "; exit 0' TERM; sleep 30 & touch " + temp_.file("ready") +
                                        "; wait) &\nwait\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(temp_.file("ready"));
    std::filesystem::remove(done);
    const std::string launcher =
        packWizardLauncher("  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n", c.wizard);
    RunningProcess running = startProcess(launcher, {}, options());
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_.file("ready")); }));
    running.signal(SIGTERM);
    const ProcessResult result = running.wait();
    EXPECT_EQ(result.status, 143);
    // Written after the output: the pipes were still read when the wizard wrote to them.
    EXPECT_EQ(readFile(done), "ok\n");
    EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
  }
}

// A group that does not end after the signal is waited for ten seconds, then killed; the
// log says so.
TEST_F(SignalsTest, AWizardThatIgnoresTheSignalIsKilledAfterTenSeconds) {
  const std::string pidFile = temp_.file("sleeper");
  const std::string launcher =
      packWizardLauncher("  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n",
                         "trap '' TERM\nsleep 60 &\necho $! > " + pidFile + "\ntouch " +
                             temp_.file("ready") + "\nwait\n");
  RunningProcess running = startProcess(launcher, {"-qg:log", temp_.file("run.log")}, options());
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_.file("ready")); }));
  const auto start = std::chrono::steady_clock::now();
  running.signal(SIGTERM);
  EXPECT_EQ(running.wait().status, 143);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::seconds(10));
  EXPECT_LT(took, std::chrono::seconds(13));
  EXPECT_NE(readFile(temp_.file("run.log"))
                .find("WARNING: Killed what was left of the launched program's process group: "
                      "it had not ended within 10 seconds of signal 15.\n"),
            std::string::npos);
  EXPECT_TRUE(hasEnded(std::stoi(readFile(pidFile))));
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
}

TEST_F(SignalsTest, ASecondInterruptKillsAWizardThatIgnoresTheFirst) {
  const std::string launcher =
      packWizardLauncher("  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n",
                         "trap 'echo INT >> " + temp_.file("saw") + "' INT\ntouch " +
                             temp_.file("ready") + "\nwhile :; do sleep 1; done\n");
  RunningProcess running = startProcess(launcher, {}, options());
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_.file("ready")); }));
  running.signal(SIGINT);
  ASSERT_TRUE(waitUntil([&] { return readFile(temp_.file("saw")) == "INT\n"; }));
  running.signal(SIGINT);
  const ProcessResult result = running.wait();
  EXPECT_EQ(result.status, 130);
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
}

TEST_F(SignalsTest, AVerificationIsStoppedAndTheLauncherCleansUp) {
  FakeJava java(temp_.file("jdk"));
  java.setSleep(30);
  const std::string jvmFile = writeFakeJVMFile(temp_.file("fake.jvm"), "17");
  const std::string launcher =
      packScript("  FIND_JVM 0 0\n", {"--jvm", jvmFile, "--verify-archive", verifyArchivePath()});
  RunningProcess running = startProcess(launcher, {"-qg:javahome", java.home()}, options());
  ASSERT_TRUE(waitUntil([&] { return java.runs() == 1; }));
  running.signal(SIGTERM);
  EXPECT_EQ(running.wait().status, 143);
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
}

TEST_F(SignalsTest, AnExtractionIsStoppedWithoutAHalfWrittenFile) {
  const std::string big = temp_.file("big.jar");
  writeFile(big, "");
  ASSERT_EQ(::truncate(big.c_str(), 256LL << 20), 0);
  const std::string launcher = packScript("  // nothing\n", {"--app-archive", big});
  std::filesystem::remove(big);
  const std::string out = temp_.file("out");
  std::filesystem::create_directory(out);
  ProcessOptions inOut = options();
  inOut.workingDirectory = out;
  RunningProcess running = startProcess(launcher, {"-qg:extract"}, inOut);
  // The archive is being written under a name of its own until it is complete.
  const bool caught = waitUntil([&] {
    for (const auto &item : std::filesystem::directory_iterator(out))
      if (item.path().filename().string().rfind(".big.jar.qgj", 0) == 0)
        return true;
    return false;
  });
  running.signal(SIGTERM);
  const ProcessResult result = running.wait();
  if (!caught && result.status == 0)
    GTEST_SKIP() << "the extraction ended before the signal could reach it";
  EXPECT_EQ(result.status, 143);
  EXPECT_FALSE(std::filesystem::exists(out + "/big.jar"));
  EXPECT_FALSE(anyTemporaryLeft(out));
  EXPECT_FALSE(std::filesystem::exists(out + "/input.tag"));
}

// A program the wizard left behind in its group, still writing to the captured output after
// the wizard's shell has ended, gets the signal too; the launcher does not wait for it.
TEST_F(SignalsTest, WhatTheWizardLeftRunningGetsTheSignalToo) {
  const std::string launcher =
      packWizardLauncher("  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n",
                         "(while :; do echo tick; sleep 0.1; done) &\necho $! > " +
                             temp_.file("ticker") + "\ntouch " + temp_.file("ready") + "\n");
  RunningProcess running = startProcess(launcher, {}, options());
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_.file("ready")); }));
  const pid_t ticker = std::stoi(readFile(temp_.file("ticker")));
  running.signal(SIGTERM);
  const bool tickerEnded = waitUntil([&] { return hasEnded(ticker); });
  if (!tickerEnded)
    ::kill(ticker, SIGKILL);
  EXPECT_TRUE(tickerEnded);
  EXPECT_EQ(running.wait().status, 143);
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
}

// With no child running, the script itself is stopped: even one that loops for ever.
TEST_F(SignalsTest, AScriptThatLoopsForEverIsStoppedAndCleanedUp) {
  const std::string launcher =
      packWizardLauncher("  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n  :AGAIN\n  GOTO AGAIN\n",
                         "touch " + temp_.file("ready") + "\n");
  RunningProcess running = startProcess(launcher, {"-qg:log", temp_.file("run.log")}, options());
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_.file("ready")); }));
  running.signal(SIGHUP);
  EXPECT_EQ(running.wait().status, 129);
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
  EXPECT_NE(readFile(temp_.file("run.log")).find("WARNING: The launcher was ended by signal 1.\n"),
            std::string::npos);
}

// A shell that started the launcher with hangups ignored (nohup) meant them for others: the
// launcher and its wizard go on.
TEST_F(SignalsTest, AHangupIgnoredByWhoeverStartedTheLauncherStaysIgnored) {
  const std::string launcher = packWizardLauncher(
      "  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n",
      "touch " + temp_.file("ready") + "\nsleep 0.5\necho done > " + temp_.file("done") + "\n");
  RunningProcess running =
      startProcess("/bin/sh", {"-c", "trap '' HUP; exec \"$0\"", launcher}, options());
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_.file("ready")); }));
  running.signal(SIGHUP);
  EXPECT_EQ(running.wait().status, 0);
  EXPECT_EQ(readFile(temp_.file("done")), "done\n");
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
}

// While the wizard has the terminal, what the user types there reaches the wizard's group
// alone. An interrupt that ends it ends the run as the launcher's own would; a stop stops
// the launcher too, so that the shell gets its terminal back, and both go on with "fg".
TEST_F(SignalsTest, InterruptAndStopTypedWhileTheWizardHasTheTerminal) {
  Terminal terminal;
  if (!terminal.available())
    GTEST_SKIP() << "tmux is not installed";
  const std::string launcher =
      packWizardLauncher("  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n  LAUNCH \"" +
                             temp_.file("java.jvm") + "\" 0\n",
                         "touch " + temp_.file("ready") + "\nread answer\necho \"$answer\" >> " +
                             temp_.file("answers") + "\n");
  const std::string start = "cd " + temp_.path() + "; TMPDIR=" + temp_.path() + " " + launcher;
  const auto ready = [&] { return std::filesystem::exists(temp_.file("ready")); };
  const auto ended = [&] { return !readFile(temp_.file("status")).empty(); };

  terminal.typeLine(start + "; echo $? > " + temp_.file("status"));
  ASSERT_TRUE(waitUntil(ready)) << terminal.screen();
  terminal.type("C-c");
  ASSERT_TRUE(waitUntil(ended)) << terminal.screen();
  // The second launch never ran.
  EXPECT_EQ(readFile(temp_.file("status")), "130\n");
  EXPECT_FALSE(std::filesystem::exists(temp_.file("answers")));
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));

  std::filesystem::remove(temp_.file("ready"));
  std::filesystem::remove(temp_.file("status"));
  terminal.typeLine(start);
  ASSERT_TRUE(waitUntil(ready)) << terminal.screen();
  terminal.type("C-z");
  ASSERT_TRUE(waitUntil([&] { return terminal.screen().find("Stopped") != std::string::npos; }))
      << terminal.screen();
  terminal.typeLine("fg; echo $? > " + temp_.file("status"));
  terminal.typeLine("first");
  ASSERT_TRUE(waitUntil([&] { return readFile(temp_.file("answers")) == "first\n"; }))
      << terminal.screen();
  terminal.typeLine("second");
  ASSERT_TRUE(waitUntil(ended)) << terminal.screen();
  EXPECT_EQ(readFile(temp_.file("answers")), "first\nsecond\n");
  EXPECT_EQ(readFile(temp_.file("status")), "0\n");
  EXPECT_FALSE(anyTemporaryLeft(temp_.path()));
}

// A console whose reader has gone (a pipe closed early) makes writes fail, nothing more: the
// run goes on and cleans up.
TEST_F(SignalsTest, AClosedConsoleNeitherKillsTheRunNorLeavesFilesBehind) {
  const std::string launcher = packWizardLauncher(
      "  INITIALIZE_UI\n  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n  INITIALIZE_UI\n",
      "sleep 0.2\ntouch " + temp_.file("ready") + "\n");
  const ProcessResult result = runProcess(
      "/bin/sh", {"-c", "TMPDIR='" + temp_.path() + "' '" + launcher + "' | true"}, options());
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(temp_.file("ready")); }));
  EXPECT_TRUE(waitUntil([&] { return !anyTemporaryLeft(temp_.path()); }));
}
