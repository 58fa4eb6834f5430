// Termination signals: SIGINT, SIGTERM and SIGHUP end a run in order. A child that runs is
// given the signal (its whole process group, so that the JVM below the shell gets it), and
// the whole group is waited for, its output still read, for at most 10 seconds before what
// is left of it is killed; a second SIGINT kills it at once. Then, as when no child runs,
// the run stops, its temporary files are removed and the launcher exits with 128 + the
// signal number.
#pragma once

// Raised once a termination signal has arrived, at the next place the run can stop.
class TerminationRequested {
public:
  explicit TerminationRequested(int signalNumber) : signal_(signalNumber) {}
  int getSignal() const { return signal_; }
  // The exit status of a launcher ended by this signal.
  int exitStatus() const { return 128 + signal_; }

private:
  int signal_;
};

// Installs the handlers; the handler only records the signal. A signal that was ignored
// when the launcher started stays ignored (for its children too). SIGPIPE is ignored; a
// child's stop or end wakes the notifier.
void installTerminationHandlers();
// The first termination signal that arrived; 0 when none did.
int pendingTerminationSignal();
// How many SIGINTs arrived.
int interruptCount();
// A descriptor that becomes readable when a termination signal arrives or a child stops or
// ends, for poll; -1 before installTerminationHandlers.
int terminationNotifier();
// Empties the notifier after a wake-up.
void drainTerminationNotifier();
// Raises TerminationRequested when a termination signal has arrived.
void throwIfTerminationRequested();
// Records a termination signal that was meant for the launcher but reached only its child
// (an interrupt typed while the child held the terminal), as if it had arrived.
void noteTerminationSignal(int signalNumber);
// True when the signal (SIGINT, SIGTERM, SIGHUP or SIGPIPE) was ignored when the launcher
// started; false before installTerminationHandlers.
bool wasIgnoredAtStart(int signalNumber);
// Puts the dispositions the launcher started with back (SIGPIPE's and SIGCHLD's too): for a
// forked child before its exec, where only async-signal-safe calls are allowed.
void restoreDefaultTerminationSignals();

// Forgets the signals that arrived, as at process start.
void resetTerminationForTesting();
