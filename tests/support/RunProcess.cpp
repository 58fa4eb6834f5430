// Child processes for process-level tests.
#include "tests/support/RunProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// O_CLOEXEC keeps every pipe end out of the program that execv starts. The dup2 copies on 0, 1 and
// 2 do not carry the flag, so they survive the exec.
void makePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
}

} // namespace

std::string findOnPath(const std::string &program) {
  const char *path = std::getenv("PATH");
  // Splits PATH at each ':' and treats an empty element as the current directory. For
  // "/usr/bin::/bin" it tries /usr/bin/prog, ./prog and /bin/prog in turn. With PATH unset,
  // nothing is tried and the result is empty.
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    const std::string directory = rest.substr(0, colon);
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

std::string launcherStubPath() {
  return std::string(QG_BIN_DIR) + "/qglaunch";
}

RunningProcess startProcess(const std::string &program, const std::vector<std::string> &arguments,
                            const ProcessOptions &options) {
  int outPipe[2], errPipe[2], inPipe[2];
  makePipe(outPipe);
  makePipe(errPipe);
  makePipe(inPipe);

  std::vector<std::string> argvStrings;
  // argv0 lets argv[0] differ from the path that execv actually runs.
  argvStrings.push_back(options.argv0.empty() ? program : options.argv0);
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  // a.data() points into argvStrings, which must stay alive until execv. Both vectors live in this
  // frame.
  for (auto &a : argvStrings)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  // Flushes stdio before fork so text still buffered in the test is not written twice, once by
  // each process.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Started as a shell starts a program: the test's own ignored SIGPIPE is not passed on.
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(inPipe[0], 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    // Exit codes 126 (chdir failed) and 127 (execv failed) follow the shell's convention, so they
    // show in status like any other exit.
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
      ::_exit(126);
    // Unsets run before sets, so a name that appears in both lists ends up set.
    for (const auto &name : options.unsetVariables)
      ::unsetenv(name.c_str());
    for (const auto &entry : options.environment) {
      // Splits only at the first '=', so "A=b=c" sets A to "b=c".
      const auto eq = entry.find('=');
      ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    if (options.fileSizeLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.openFilesLimit > 0) {
      const rlimit limit{static_cast<rlim_t>(options.openFilesLimit),
                         static_cast<rlim_t>(options.openFilesLimit)};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ::close(inPipe[0]);
  ::signal(SIGPIPE, SIG_IGN);
  // SIGPIPE is ignored at this point, so a child that exits without reading makes this write fail
  // instead of killing the test. Closing the write end afterwards gives the child end-of-file.
  if (!options.input.empty()) {
    [[maybe_unused]] ssize_t written =
        ::write(inPipe[1], options.input.data(), options.input.size());
  }
  ::close(inPipe[1]);
  return RunningProcess(pid, outPipe[0], errPipe[0]);
}

RunningProcess::~RunningProcess() {
  // Waiting here reaps the child even when a test drops the object unused. It blocks until the
  // child has closed both streams and exited.
  if (!waited_)
    wait();
}

void RunningProcess::signal(int signalNumber) const {
  ::kill(pid_, signalNumber);
}

ProcessResult RunningProcess::wait() {
  // Set first so the destructor never waits a second time.
  waited_ = true;
  ProcessResult result;
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string *sinks[2] = {&result.out, &result.err};
  // Counts the streams not yet at end of file; the loop drains both concurrently so a child
  // filling one pipe cannot stall on it.
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are accepted so that a closed writer is read once more, returns 0 and
      // closes that stream. Closed streams are marked -1 and skipped.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  // Retries waitpid only when a signal interrupted it.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // A signal death maps to 128 plus its number, as a shell reports it: SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

ProcessResult runProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const ProcessOptions &options) {
  // wait is called on the temporary before it is destroyed, so its destructor does not wait again.
  return startProcess(program, arguments, options).wait();
}
