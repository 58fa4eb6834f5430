// Termination signals: a handler that records the signal and wakes the launcher up.
#include "native/launcher/linux/Signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
// What the launcher changes and its children must get back as the launcher found it.
constexpr int kInheritedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t interrupts = 0;
// The write end is written by the handlers, the read end polled by the child's supervision.
int notifier[2] = {-1, -1};
// Signals that were ignored when the launcher started: whoever started it (nohup, a shell
// starting a command in the background) meant them for others, so they stay ignored, for
// the launcher and for its children.
sigset_t ignoredAtStart;
bool ignoredAtStartKnown = false;

void wake() {
  if (notifier[1] >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(notifier[1], "", 1);
  }
}

void onTerminationSignal(int signalNumber) {
  const int savedErrno = errno;
  if (pendingSignal == 0)
    pendingSignal = signalNumber;
  if (signalNumber == SIGINT)
    interrupts = interrupts + 1;
  wake();
  errno = savedErrno;
}

// A child that stops (or ends) must be looked at at once: one stopped from the terminal
// holds the user's terminal until the launcher follows it.
void onChildSignal(int) {
  const int savedErrno = errno;
  wake();
  errno = savedErrno;
}

} // namespace

bool wasIgnoredAtStart(int signalNumber) {
  return ignoredAtStartKnown && ::sigismember(&ignoredAtStart, signalNumber) == 1;
}

void installTerminationHandlers() {
  if (notifier[0] < 0 && ::pipe2(notifier, O_CLOEXEC | O_NONBLOCK) != 0)
    notifier[0] = notifier[1] = -1;
  if (!ignoredAtStartKnown) {
    ::sigemptyset(&ignoredAtStart);
    for (const int signalNumber : kInheritedSignals) {
      struct sigaction current {};
      if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        ::sigaddset(&ignoredAtStart, signalNumber);
    }
    ignoredAtStartKnown = true;
  }
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  ::sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read (the prompt) returns, so that the run can stop.
  for (const int signalNumber : kTerminationSignals)
    if (!wasIgnoredAtStart(signalNumber))
      ::sigaction(signalNumber, &action, nullptr);
  // Reads and waits elsewhere go on as if nothing happened; without SA_NOCLDSTOP a child's
  // stop wakes the launcher as well.
  struct sigaction child {};
  child.sa_handler = onChildSignal;
  ::sigemptyset(&child.sa_mask);
  child.sa_flags = SA_RESTART;
  ::sigaction(SIGCHLD, &child, nullptr);
  // A console that went away (a pipe closed by its reader) must not kill the launcher before
  // it has cleaned up: the write fails instead.
  ::signal(SIGPIPE, SIG_IGN);
}

int pendingTerminationSignal() {
  return pendingSignal;
}

int interruptCount() {
  return interrupts;
}

int terminationNotifier() {
  return notifier[0];
}

void drainTerminationNotifier() {
  char buffer[64];
  while (notifier[0] >= 0 && ::read(notifier[0], buffer, sizeof buffer) > 0) {
  }
}

void throwIfTerminationRequested() {
  if (pendingSignal != 0)
    throw TerminationRequested(pendingSignal);
}

void noteTerminationSignal(int signalNumber) {
  if (pendingSignal == 0)
    pendingSignal = signalNumber;
}

void restoreDefaultTerminationSignals() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  ::sigemptyset(&defaults.sa_mask);
  struct sigaction ignore = defaults;
  ignore.sa_handler = SIG_IGN;
  for (const int signalNumber : kTerminationSignals)
    ::sigaction(signalNumber, wasIgnoredAtStart(signalNumber) ? &ignore : &defaults, nullptr);
  // The launcher's own SIGPIPE setting would stay in the program the child runs.
  ::sigaction(SIGPIPE, wasIgnoredAtStart(SIGPIPE) ? &ignore : &defaults, nullptr);
  ::sigaction(SIGCHLD, &defaults, nullptr);
}

void resetTerminationForTesting() {
  pendingSignal = 0;
  interrupts = 0;
  drainTerminationNotifier();
}
