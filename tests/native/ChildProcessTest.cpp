// Tests of child processes: the shell, capture, exit codes, failures, time limits, and the
// splitting of command lines for replace mode.
#include "native/launcher/linux/ChildProcess.h"

#include "base/LauncherException.h"
#include "base/Log.h"
#include "native/launcher/linux/Console.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class ChildProcessTest : public ::testing::Test {
protected:
  void SetUp() override {
    console_ = std::tmpfile();
    resetConsoleForTesting(console_);
  }
  void TearDown() override {
    resetConsoleForTesting();
    std::fclose(console_);
  }

  // Runs command with both streams captured; returns the exit code.
  int capture(const std::string &command, std::string *out = nullptr, std::string *err = nullptr,
              CommandOptions options = {}) {
    SString standardOutput, standardError;
    options.capture = true;
    options.redirect = true;
    options.standardOutput = &standardOutput;
    options.standardError = &standardError;
    const int code = runCommand(SString(command), options);
    if (out)
      *out = standardOutput.str();
    if (err)
      *err = standardError.str();
    return code;
  }

  std::string failure(const std::string &command, const CommandOptions &options) {
    try {
      runCommand(SString(command), options);
    } catch (const LauncherException &e) {
      return e.getMessage().str();
    }
    return "no error";
  }

  TempDir temp_;
  std::FILE *console_ = nullptr;
};

// Sends the process's own standard output to a file for as long as it lives.
class StdoutToFile {
public:
  explicit StdoutToFile(const std::string &path) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  StdoutToFile(const StdoutToFile &) = delete;
  StdoutToFile &operator=(const StdoutToFile &) = delete;
  ~StdoutToFile() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

private:
  int saved_ = -1;
};

// True while the process named in pidFile runs; a zombie waiting for its parent counts as
// ended. A process just killed is given a moment to go.
bool processRuns(const std::string &pidFile) {
  const std::string text = readFile(pidFile);
  if (text.empty())
    return false;
  const std::string stat = "/proc/" + std::to_string(std::stoi(text)) + "/stat";
  for (int i = 0; i < 100; ++i) {
    const std::string fields = readFile(stat);
    const std::size_t close = fields.rfind(')');
    if (fields.empty() || close == std::string::npos || fields.substr(close + 2, 1) == "Z")
      return false;
    ::usleep(10000);
  }
  return true;
}

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kAuditArch = 0;
#endif

// Makes the given system calls fail with error from now on, in this process and the
// processes it starts. False when the kernel does not allow it.
bool failSystemCalls(const std::vector<long> &calls, int error) {
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const long call : calls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
    program.push_back(BPF_STMT(
        BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return kAuditArch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Runs body in a forked copy of this test and returns the text it returned there ("" when
// the copy could not be made): what a test does there cannot disturb the test itself.
template <class Body> std::string inForkedCopy(Body body) {
  int fds[2];
  // Close-on-exec: a shell started there must not keep the report open.
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return "";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string text = body();
    [[maybe_unused]] const ssize_t written = ::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return text;
}

// Runs command in a forked copy of this test in which calls fail with error; the message
// of the exception runCommand raised there, "no error", or "" when the calls could not be
// made to fail.
std::string failureWhenCallsFail(const std::vector<long> &calls, int error,
                                 const std::string &command, const CommandOptions &options) {
  return inForkedCopy([&] {
    if (!failSystemCalls(calls, error))
      return std::string();
    try {
      runCommand(SString(command), options);
      return std::string("no error");
    } catch (const LauncherException &e) {
      return e.getMessage().str();
    }
  });
}

} // namespace

TEST_F(ChildProcessTest, CapturesBothStreamsWholeWhileTheChildRuns) {
  std::string out, err;
  // More than any pipe holds, on both streams at once, so that a parent that read one
  // stream only would block the child for ever.
  EXPECT_EQ(capture("head -c 3000000 /dev/zero | tr '\\0' a; "
                    "for i in 1 2 3; do echo line$i >&2; done; head -c 2000000 /dev/zero >&2",
                    &out, &err),
            0);
  EXPECT_EQ(out, std::string(3000000, 'a'));
  EXPECT_EQ(err.substr(0, 18), "line1\nline2\nline3\n");
  EXPECT_EQ(err.size(), 18u + 2000000u);
  // Every byte is kept, NUL bytes too.
  EXPECT_EQ(capture("printf 'a\\000b\\000'", &out), 0);
  EXPECT_EQ(out, std::string("a\0b\0", 4));
}

TEST_F(ChildProcessTest, ResultIsTheShellsExitCode) {
  struct Case {
    const char *command;
    int code;
  } cases[] = {
      {"exit 3", 3},
      {"true", 0},
      // A shell ended by signal N gives 128 + N, as a shell reports it.
      {"kill -9 $$", 137},
      {"kill -SEGV $$", 139},
      // So does a program below the shell (the shell reports it itself).
      {"sh -c 'kill -ABRT $$'; exit $?", 134},
      {"/nonexistent/program", 127},
      {"/dev/null", 126},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(capture(c.command), c.code);
    EXPECT_EQ(runCommand(SString(c.command), CommandOptions{}), c.code);
  }
}

TEST_F(ChildProcessTest, RunsInTheWorkingDirectoryOrRefusesAMissingOne) {
  std::string out;
  CommandOptions options;
  options.workingDirectory = SString(temp_.path());
  EXPECT_EQ(capture("pwd", &out, nullptr, options), 0);
  EXPECT_EQ(out, temp_.path() + "\n");

  options.workingDirectory = SString(temp_.file("missing"));
  const std::string marker = temp_.file("ran");
  EXPECT_EQ(failure("touch " + marker, options),
            "Error setting working directory: " + temp_.file("missing") +
                " No such file or directory");
  // The command never ran, and the launcher's own directory did not change.
  EXPECT_FALSE(std::filesystem::exists(marker));
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  EXPECT_NE(std::string(here), temp_.file("missing"));
}

// Without capture the child writes to the launcher's own output; what the launcher had
// written before (progress dots held back by the console) comes first, on a line of its own.
// With no descriptors left, the pipes cannot be made: the system's text says why.
TEST_F(ChildProcessTest, APipeThatCannotBeMadeIsReported) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' own checks need descriptors while none are left";
#endif
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  const rlimit none{0, saved.rlim_max};
  ::setrlimit(RLIMIT_NOFILE, &none);
  CommandOptions options;
  options.capture = true;
  const std::string message = failure("true", options);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(message, "Couldn't create either stdout or stderr pipe: Too many open files");
}

// The system calls that start the child, redirect its output and wait for it fail in turn.
TEST_F(ChildProcessTest, FailuresOfTheSystemAreReportedWithItsText) {
  const std::string marker = temp_.file("ran");
  CommandOptions captured;
  captured.capture = true;
  captured.redirect = true;
  struct Case {
    const char *what;
    std::vector<long> calls;
    int error;
    CommandOptions options;
    std::string message;
    bool runs;
  } cases[] = {
      {"fork",
       {SYS_clone,
#ifdef SYS_clone3
        SYS_clone3
#endif
       },
       EAGAIN,
       CommandOptions{},
       "Error forking new process: Resource temporarily unavailable",
       false},
      // The child ends at once and runs nothing.
      {"redirect",
       {
#ifdef SYS_dup2
           SYS_dup2,
#endif
           SYS_dup3},
       EPERM,
       captured,
       "Error capturing stdout or stderr in new process: Operation not permitted",
       false},
      {"wait",
       {SYS_wait4, SYS_waitid},
       ECHILD,
       CommandOptions{},
       "Error waiting for child process: No child processes",
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(marker);
    // A command that starts is left to end on its own, so it leaves nothing behind.
    const std::string message =
        failureWhenCallsFail(c.calls, c.error, c.runs ? "true" : "touch " + marker, c.options);
    if (message.empty())
      GTEST_SKIP() << "system calls cannot be made to fail here";
    EXPECT_EQ(message, c.message);
    if (!c.runs) {
      EXPECT_FALSE(std::filesystem::exists(marker));
    }
  }
}

// Each read takes what the pipe holds, keeps every byte and makes one progress step for
// every 4096 bytes or part of them.
TEST_F(ChildProcessTest, ReadChunkKeepsEveryByteWithAStepPer4096) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{4097},
                                 std::size_t{10000}, std::size_t{65536}}) {
    SCOPED_TRACE(size);
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    std::string bytes(size, 'x');
    bytes[size / 2] = '\0';
    ASSERT_EQ(::write(fds[1], bytes.data(), size), static_cast<ssize_t>(size));
    SString text("<");
    const int before = getProgress();
    EXPECT_EQ(readChunk(fds[0], &text), static_cast<int>(size));
    EXPECT_EQ(text.str(), "<" + bytes);
    // A step counts twice.
    EXPECT_EQ(getProgress() - before, 2 * static_cast<int>((size + 4095) / 4096));
    // Nothing there yet, then the end.
    EXPECT_EQ(readChunk(fds[0], &text), -1);
    ::close(fds[1]);
    EXPECT_EQ(readChunk(fds[0], &text), 0);
    EXPECT_EQ(text.length(), size + 1);
    ::close(fds[0]);
  }
}

// One large read shows the dots of as many 4096-byte reads, rows broken where they would be.
TEST_F(ChildProcessTest, ALargeReadShowsTheDotsOfItsSmallReads) {
  const std::string file = temp_.file("output");
  writeFile(file, std::string(37 * 4096 - 100, 'x'));
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  setProgress(0);
  EXPECT_EQ(readChunk(fd, nullptr), 37 * 4096 - 100);
  ::close(fd);
  std::fflush(console_);
  std::rewind(console_);
  std::string shown;
  for (int c = std::fgetc(console_); c != EOF; c = std::fgetc(console_))
    shown += static_cast<char>(c);
  EXPECT_EQ(shown, std::string(35, '.') + "\n" + std::string(2, '.'));
}

TEST_F(ChildProcessTest, WithoutCaptureOutputGoesToTheConsoleInOrder) {
  const std::string file = temp_.file("stdout");
  {
    resetConsoleForTesting(stdout);
    StdoutToFile redirected(file);
    stepProgress(1);
    EXPECT_EQ(runCommand(SString("echo child; exit 4"), CommandOptions{}), 4);
    resetConsoleForTesting(console_);
  }
  EXPECT_EQ(readFile(file), ".\nchild\n");
}

TEST_F(ChildProcessTest, EachChunkReadMakesItsProgressSteps) {
  std::string out;
  ASSERT_EQ(capture("head -c 10000 /dev/zero", &out), 0);
  EXPECT_EQ(out.size(), 10000u);
  // 10000 bytes are three reads of 4096 bytes or less; each step counts twice.
  EXPECT_GE(getProgress(), 6);
}

// A daemon started by the command that keeps the pipes open does not hold the launcher.
TEST_F(ChildProcessTest, ADescendantHoldingThePipesDoesNotHangTheLauncher) {
  const std::string pidFile = temp_.file("daemon.pid");
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(capture("sleep 30 & echo $! > " + pidFile + "; echo started", &out), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(out, "started\n");
  ::kill(std::stoi(readFile(pidFile)), SIGKILL);
}

TEST_F(ChildProcessTest, ATimeLimitKillsTheChildAndItsDescendants) {
  const std::string pidFile = temp_.file("descendant.pid");
  bool timedOut = false;
  CommandOptions options;
  options.timeoutSeconds = 1;
  options.timedOut = &timedOut;
  options.inputFromNull = true;
  std::string out;
  capture("sleep 60 & echo $! > " + pidFile + "; echo waiting; wait", &out, nullptr, options);
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(out, "waiting\n");
  EXPECT_FALSE(processRuns(pidFile));

  timedOut = false;
  EXPECT_EQ(capture("exit 5", nullptr, nullptr, options), 5);
  EXPECT_FALSE(timedOut);

  // The limit holds after the command has ended too: a descendant that goes on writing to
  // the pipes would otherwise be read for ever.
  const auto start = std::chrono::steady_clock::now();
  capture("(while :; do echo more; sleep 0.1; done) & echo $! > " + pidFile + "; echo started",
          &out, nullptr, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(timedOut);
  EXPECT_NE(out.find("started\n"), std::string::npos) << out;
  EXPECT_FALSE(processRuns(pidFile));
}

// What a child may leave in memory is bounded where asked: the rest is read and dropped.
TEST_F(ChildProcessTest, ACaptureLimitKeepsTheFirstBytesOnly) {
  CommandOptions options;
  options.captureLimit = 100000;
  std::string out, err;
  EXPECT_EQ(capture("head -c 10000000 /dev/zero; echo error >&2", &out, &err, options), 0);
  EXPECT_GE(out.size(), 100000u);
  EXPECT_LT(out.size(), 10000000u);
  EXPECT_EQ(err, "error\n");
}

// Out of memory, the child is not ended mid-run: its output is read to the end, what could
// not be kept is dropped, and the log says how many bytes that were. The run happens in a
// forked copy of the test whose address space is bounded.
TEST_F(ChildProcessTest, OutOfMemoryDropsOutputButNeverTheChild) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers reserve more address space than any bound leaves";
#endif
  constexpr long kWritten = 200000000;
  const std::string logFile = temp_.file("run.log");
  const std::string result = inForkedCopy([&] {
    setLogFile(SString(logFile));
    long pages = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1)
        pages = 0;
      std::fclose(statm);
    }
    const auto bound = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + (48L << 20));
    const rlimit limit{bound, bound};
    ::setrlimit(RLIMIT_AS, &limit);
    std::string out, err;
    const int code =
        capture("head -c " + std::to_string(kWritten) + " /dev/zero; echo end >&2", &out, &err);
    return std::to_string(code) + " " + std::to_string(out.size());
  });
  long code = -1;
  long kept = -1;
  ASSERT_EQ(std::sscanf(result.c_str(), "%ld %ld", &code, &kept), 2) << result;
  EXPECT_EQ(code, 0);
  EXPECT_LT(kept, kWritten);
  EXPECT_NE(readFile(logFile).find("WARNING: Out of memory while keeping the output of a launched "
                                   "program: " +
                                   std::to_string(kWritten - kept) +
                                   " bytes of it were read and dropped.\n"),
            std::string::npos)
      << readFile(logFile);
}

TEST_F(ChildProcessTest, InputFromNullReadsNothing) {
  std::string out;
  CommandOptions options;
  options.inputFromNull = true;
  EXPECT_EQ(capture("wc -c", &out, nullptr, options), 0);
  EXPECT_EQ(out, "0\n");
}

TEST(SplitCommandLine, QuotesAndBackslashes) {
  struct Case {
    const char *line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"\"/opt/app/bin/run\" -x \"a b\" c\\\"d", {"/opt/app/bin/run", "-x", "a b", "c\"d"}},
      // The program keeps its backslashes; the others lose only those before a quote.
      {"C:\\x\\y a\\b \\\"q\\\"", {"C:\\x\\y", "a\\b", "\"q\""}},
      {"run \"\" x", {"run", "x"}},
      {"  \t run\r\n  ", {"run"}},
      {"", {}},
      // A quoted part inside an unquoted argument joins it.
      {"run a\"b c\"d", {"run", "ab cd"}},
      // An unterminated quote takes the rest of the line.
      {"run \"open to the end", {"run", "open to the end"}},
      {"run end\\", {"run", "end\\"}},
      {"\"a\"b", {"a", "b"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    CommandArguments arguments;
    EXPECT_TRUE(splitCommandLine(arguments, SString(c.line)));
    std::vector<std::string> got;
    for (int i = 0; i < arguments.count(); ++i)
      got.emplace_back(arguments.get(i));
    EXPECT_EQ(got, c.arguments);
    EXPECT_EQ(arguments.get(arguments.count()), nullptr);
    EXPECT_EQ(arguments.get(-1), nullptr);
  }
}

TEST(ReplaceMode, AProgramThatCannotStartReturnsZero) {
  EXPECT_EQ(runCommand(SString("/nonexistent/program -x"), SString(), false, false, nullptr,
                       nullptr, /*replace=*/true),
            0);
}
