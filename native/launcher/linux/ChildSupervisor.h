// ChildSupervisor: the life of one child process that runs a command line through
// /bin/sh -c. start makes the pipes, forks with all signals held, sets the child up (its own
// process group, the terminal, the working directory, the redirections) and reports what
// failed before the shell could run. wait then loops over named steps until the child is
// done: collect ended children, forward a termination signal, wait out the child's process
// group after it, enforce the time limit, and read the streams that are ready, for at most
// a bounded time after the command has ended.
//
// The launcher is made a child subreaper: a program that the shell left behind becomes the
// launcher's child when the shell ends, so that it can be waited for, and every child is
// collected inside wait's loop only.
#pragma once

#include "base/SString.h"
#include "native/launcher/linux/CapturedStream.h"
#include "native/launcher/linux/ChildProcess.h"
#include "native/launcher/linux/ChildWatch.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class ChildSupervisor {
public:
  // options must outlive the supervisor.
  explicit ChildSupervisor(const CommandOptions &options);
  ChildSupervisor(const ChildSupervisor &) = delete;
  ChildSupervisor &operator=(const ChildSupervisor &) = delete;
  // Gives the terminal back when the child still has it.
  ~ChildSupervisor();

  // Starts the child. Raises LauncherException with the system's error text after the
  // texts of runCommand (pipes, fork, working directory, redirection); no child is left
  // running then.
  void start(const SString &command);
  // Supervises the started child until it is done and returns its wait status. Done means:
  // the child has ended; after a forwarded termination signal, its whole process group has
  // ended too (or was killed after kWaitForGroup); and its streams reached their end, or
  // kDrainTime passed since then, or the time limit passed. The streams are closed then.
  // Raises LauncherException "Error waiting for child process: " when waiting fails.
  int wait();
  // Appends what the streams kept to the caller's strings.
  void deliverOutput();
  // True when the child ended by SIGINT while it held the terminal: an interrupt typed there.
  bool endedByTerminalInterrupt() const;
  void takeTerminalBack();

  // How long the launcher reads the streams after the command has ended: a program left
  // behind that keeps them open does not hold the launcher longer.
  static constexpr std::chrono::seconds kDrainTime{2};
  // How long the child's group may take to end after a forwarded termination signal.
  static constexpr std::chrono::seconds kWaitForGroup{10};

private:
  using Clock = std::chrono::steady_clock;

  void reapChildren();
  void forwardTerminationSignal();
  void waitOutGroup();
  void enforceTimeLimit();
  void startDrain();
  bool isDone() const;
  int pollTimeout() const;
  void readReadyStreams();
  bool waitingForGroup() const { return forwardedSignal_ != 0 && !groupEnded_; }

  const CommandOptions &options_;
  std::vector<CapturedStream> streams_;
  std::unique_ptr<ChildWatch> child_;
  std::optional<Clock::time_point> timeLimit_;
  bool timeLimitPassed_ = false;
  int forwardedSignal_ = 0;
  Clock::time_point groupDeadline_;
  bool groupEnded_ = false;
  std::optional<Clock::time_point> drainDeadline_;
};

// The exit code of a wait status as a shell reports it: the code of a process that exited,
// 128 + N for one ended by signal N.
int exitCodeOf(int waitStatus);
