// ChildSupervisor: the fork and the child's set-up, then the supervision loop over poll(2).
#include "native/launcher/linux/ChildSupervisor.h"

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/Log.h"
#include "base/SystemError.h"
#include "base/TextFunctions.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/PlatformTexts.h"
#include "native/launcher/linux/Signals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Larger pipes mean fewer wake-ups for a child that writes a lot; the kernel may refuse.
constexpr int kPipeSize = 1 << 20;
// Without a descriptor for the child's end, the end is looked for this often.
constexpr int kExitCheckMilliseconds = 10;
// While the child's group is waited out, it is looked at this often: a member that is not
// the launcher's child tells nobody when it ends.
constexpr int kGroupCheckMilliseconds = 50;
// Exit code of a child that could not get as far as the shell; the parent reports why.
constexpr int kSetupFailedExitCode = 127;
// Exit code of a child whose shell could not be run at all.
constexpr int kNoShellExitCode = 255;

// What a child reports through its report pipe when it cannot get as far as the shell.
enum class ChildStage : int { WorkingDirectory = 1, Redirect = 2 };
struct ChildFailure {
  ChildStage stage;
  int error;
};

// What the child needs for its set-up, all made before the fork; -1 for a descriptor that
// is not to be connected.
struct ChildSetup {
  const char *const *argv;
  const char *directory; // null: stay where the launcher is
  int terminal;
  int output;
  int error;
  int input;
  int report;
};

void makePipe(Pipe &pipe, const char *failureText) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw LauncherException(systemErrorMessage(failureText));
  pipe.readEnd.reset(fds[0]);
  pipe.writeEnd.reset(fds[1]);
}

// Tells the parent through the report pipe why the child's set-up failed; ends the child.
[[noreturn]] void failInChild(int reportFd, ChildStage stage) {
  const ChildFailure failure{stage, errno};
  [[maybe_unused]] const ssize_t written = ::write(reportFd, &failure, sizeof failure);
  ::_exit(kSetupFailedExitCode);
}

// The child's side of the fork: the set-up, then the shell. Only async-signal-safe calls
// from the fork to the exec: the child is a copy of a process whose other state (allocator
// locks, stdio buffers) must not be touched.
[[noreturn]] void setUpAndExec(const ChildSetup &setup, const sigset_t &mask) {
  // A process group of its own, so that a signal or a time limit reaches everything the
  // command starts, and the terminal's foreground while it runs.
  ::setpgid(0, 0);
  if (setup.terminal >= 0)
    ::tcsetpgrp(setup.terminal, ::getpid());
  restoreDefaultTerminationSignals();
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (setup.directory && ::chdir(setup.directory) != 0)
    failInChild(setup.report, ChildStage::WorkingDirectory);
  if (setup.output >= 0 &&
      (::dup2(setup.output, STDOUT_FILENO) < 0 || ::dup2(setup.error, STDERR_FILENO) < 0))
    failInChild(setup.report, ChildStage::Redirect);
  if (setup.input >= 0 && ::dup2(setup.input, STDIN_FILENO) < 0)
    failInChild(setup.report, ChildStage::Redirect);
  ::execv(setup.argv[0], const_cast<char *const *>(setup.argv));
  ::_exit(kNoShellExitCode);
}

// Forks the child, which sets itself up and runs the shell; returns its process id. Signals
// wait until both sides have put the child into its group (and the terminal's foreground);
// the child then gets the mask of before. Raises "Error forking new process: ".
pid_t forkChild(const ChildSetup &setup) {
  std::fflush(nullptr);
  sigset_t all, previous;
  ::sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0)
    setUpAndExec(setup, previous);
  const int forkError = errno;
  if (pid > 0) {
    ::setpgid(pid, pid);
    if (setup.terminal >= 0)
      setForeground(setup.terminal, pid);
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (pid < 0) {
    errno = forkError;
    throw LauncherException(systemErrorMessage(platformtext::kForkFailed));
  }
  return pid;
}

// The error that a child reported before it got as far as the shell.
LauncherException startFailure(const ChildFailure &failure, const SString &workingDirectory) {
  errno = failure.error;
  if (failure.stage == ChildStage::WorkingDirectory)
    return LauncherException(systemErrorMessage(
        (platformtext::kWorkingDirectoryFailed + workingDirectory + " ").cStr()));
  return LauncherException(systemErrorMessage(platformtext::kRedirectFailed));
}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// The shorter of two poll timeouts, where -1 is none.
int shorter(int timeout, int milliseconds) {
  return timeout < 0 ? milliseconds : std::min(timeout, milliseconds);
}

// True while any process of the group exists, zombies included.
bool groupExists(pid_t group) {
  return ::kill(-group, 0) == 0 || errno == EPERM;
}

} // namespace

int exitCodeOf(int waitStatus) {
  if (WIFSIGNALED(waitStatus))
    return 128 + WTERMSIG(waitStatus);
  return WEXITSTATUS(waitStatus);
}

ChildSupervisor::ChildSupervisor(const CommandOptions &options) : options_(options) {}

ChildSupervisor::~ChildSupervisor() {
  takeTerminalBack();
}

void ChildSupervisor::takeTerminalBack() {
  if (child_)
    child_->takeTerminalBack();
}

void ChildSupervisor::start(const SString &command) {
  Pipe output, error;
  if (options_.capture) {
    makePipe(output, platformtext::kPipeFailed);
    makePipe(error, platformtext::kPipeFailed);
    ::fcntl(output.writeEnd.get(), F_SETPIPE_SZ, kPipeSize);
    ::fcntl(error.writeEnd.get(), F_SETPIPE_SZ, kPipeSize);
  }
  Pipe report;
  makePipe(report, platformtext::kForkFailed);
  UniqueFd input;
  if (options_.inputFromNull) {
    input.reset(retryOnEintr([] { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }));
    if (!input)
      throw LauncherException(systemErrorMessage(platformtext::kNullInputFailed));
  }
  // Whatever the shell leaves behind comes to the launcher when the shell ends.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  // Everything the child needs is made before the fork.
  const char *const argv[] = {"/bin/sh", "-c", command.cStr(), nullptr};
  const bool redirect = options_.capture && options_.redirect;
  ChildSetup setup{};
  setup.argv = argv;
  setup.directory =
      options_.workingDirectory.isEmpty() ? nullptr : options_.workingDirectory.cStr();
  setup.terminal = options_.inputFromNull ? -1 : foregroundTerminal();
  setup.output = redirect ? output.writeEnd.get() : -1;
  setup.error = redirect ? error.writeEnd.get() : -1;
  setup.input = input.get();
  setup.report = report.writeEnd.get();
  // A child that writes to the console starts on a line of its own, after any dots.
  if (!redirect)
    endProgressLine();
  const pid_t pid = forkChild(setup);

  output.writeEnd.reset();
  error.writeEnd.reset();
  report.writeEnd.reset();
  child_ = std::make_unique<ChildWatch>(pid, setup.terminal);
  // The report pipe closes at the exec; anything read from it is a failure before the shell.
  ChildFailure failure{};
  const ssize_t reported =
      retryOnEintr([&] { return ::read(report.readEnd.get(), &failure, sizeof failure); });
  if (reported == static_cast<ssize_t>(sizeof failure)) {
    retryOnEintr([&] { return ::waitpid(pid, nullptr, 0); });
    child_->takeTerminalBack();
    throw startFailure(failure, options_.workingDirectory);
  }
  if (options_.capture) {
    streams_.emplace_back(std::move(output.readEnd), options_.standardOutput,
                          options_.captureLimit);
    streams_.emplace_back(std::move(error.readEnd), options_.standardError, options_.captureLimit);
  }
  if (options_.timeoutSeconds > 0)
    timeLimit_ = Clock::now() + std::chrono::seconds(options_.timeoutSeconds);
}

int ChildSupervisor::wait() {
  for (;;) {
    reapChildren();
    forwardTerminationSignal();
    waitOutGroup();
    enforceTimeLimit();
    startDrain();
    if (isDone())
      break;
    readReadyStreams();
  }
  // A program left writing gets SIGPIPE (or EPIPE) at its next write.
  for (CapturedStream &stream : streams_)
    stream.close();
  return child_->status();
}

void ChildSupervisor::deliverOutput() {
  for (CapturedStream &stream : streams_)
    stream.deliver();
}

bool ChildSupervisor::endedByTerminalInterrupt() const {
  const int status = child_->status();
  return child_->holdsTerminal() && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
}

// Collects every child that has ended: the command's shell, and the programs it left
// behind, which came to the launcher as their subreaper. Only the shell's status matters.
void ChildSupervisor::reapChildren() {
  for (;;) {
    int status = 0;
    const pid_t got = retryOnEintr([&] { return ::waitpid(-1, &status, WNOHANG | WUNTRACED); });
    if (got == 0 || (got < 0 && errno == ECHILD && child_->ended()))
      return;
    if (got < 0)
      throw LauncherException(systemErrorMessage(platformtext::kWaitFailed));
    if (got == child_->pid())
      child_->onStatus(status);
  }
}

// A termination signal goes on to the child's whole group, once; the group is then waited
// for. A second SIGINT kills the group at once.
void ChildSupervisor::forwardTerminationSignal() {
  const int signalNumber = pendingTerminationSignal();
  if (signalNumber == 0)
    return;
  if (forwardedSignal_ == 0) {
    forwardedSignal_ = signalNumber;
    groupDeadline_ = Clock::now() + kWaitForGroup;
    ::kill(-child_->pid(), signalNumber);
  }
  if (interruptCount() >= 2 && !groupEnded_) {
    ::kill(-child_->pid(), SIGKILL);
    groupEnded_ = true;
  }
}

// After a forwarded signal, the group's shutdown work (a JVM's shutdown hooks, a wizard
// that removes what it installed) runs while its temporary files and pipes still exist.
void ChildSupervisor::waitOutGroup() {
  if (!waitingForGroup())
    return;
  if (!groupExists(child_->pid())) {
    groupEnded_ = true;
    return;
  }
  if (Clock::now() < groupDeadline_)
    return;
  ::kill(-child_->pid(), SIGKILL);
  groupEnded_ = true;
  log(platformtext::kGroupKilled + formatLong(static_cast<long>(kWaitForGroup.count())) +
          platformtext::kGroupKilledSignal + formatLong(forwardedSignal_) + ".",
      LOG_WARNING);
}

// Past the time limit the child and everything it started are killed, and the streams are
// not read any longer, even when the child itself has ended.
void ChildSupervisor::enforceTimeLimit() {
  if (!timeLimit_ || timeLimitPassed_ || Clock::now() < *timeLimit_)
    return;
  ::kill(-child_->pid(), SIGKILL);
  timeLimitPassed_ = true;
  if (options_.timedOut)
    *options_.timedOut = true;
}

// The drain's deadline is absolute: a program left behind that writes now and then would
// renew any idle timeout for ever.
void ChildSupervisor::startDrain() {
  if (!drainDeadline_ && child_->ended() && !waitingForGroup())
    drainDeadline_ = Clock::now() + kDrainTime;
}

bool ChildSupervisor::isDone() const {
  if (!child_->ended() || waitingForGroup())
    return false;
  if (timeLimitPassed_)
    return true;
  const bool open = std::any_of(streams_.begin(), streams_.end(),
                                [](const CapturedStream &stream) { return stream.isOpen(); });
  return !open || Clock::now() >= *drainDeadline_;
}

int ChildSupervisor::pollTimeout() const {
  int timeout = -1;
  if (!child_->ended() && child_->fd() < 0)
    timeout = kExitCheckMilliseconds;
  if (waitingForGroup())
    timeout = shorter(shorter(timeout, kGroupCheckMilliseconds), millisecondsUntil(groupDeadline_));
  else if (drainDeadline_)
    timeout = shorter(timeout, millisecondsUntil(*drainDeadline_));
  if (timeLimit_ && !timeLimitPassed_)
    timeout = shorter(timeout, millisecondsUntil(*timeLimit_));
  return timeout;
}

// Waits until a stream has something (or has reached its end), the child ends, a signal
// arrives or a deadline comes; then reads the streams that are ready.
void ChildSupervisor::readReadyStreams() {
  std::array<pollfd, 4> fds{};
  std::size_t count = 0;
  for (const CapturedStream &stream : streams_)
    fds[count++] = {stream.fd(), POLLIN, 0};
  fds[count++] = {child_->fd(), POLLIN, 0};
  // Also wakes for a child that stopped, which the child's descriptor does not tell.
  fds[count++] = {terminationNotifier(), POLLIN, 0};
  if (::poll(fds.data(), count, pollTimeout()) < 0) {
    if (errno == EINTR)
      return;
    throw LauncherException(systemErrorMessage(platformtext::kWaitFailed));
  }
  for (std::size_t i = 0; i < streams_.size(); ++i)
    if (streams_[i].isOpen() && fds[i].revents != 0)
      streams_[i].readAvailable();
  if (fds[count - 1].revents != 0)
    drainTerminationNotifier();
}
