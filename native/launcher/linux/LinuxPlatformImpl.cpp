// LinuxPlatformImpl: the platform services of Linux: a command run as a supervised child,
// process replacement, and the search roots of the whole-disk search.
#include "native/launcher/linux/Platform.h"

#include "native/launcher/linux/ChildSupervisor.h"
#include "native/launcher/linux/Signals.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>

int LinuxPlatformImpl::runCommand(const SString &command, const CommandOptions &options) {
  // Once the run has been asked to end, nothing new is started.
  throwIfTerminationRequested();
  ChildSupervisor child(options);
  child.start(command);
  const int status = child.wait();
  child.deliverOutput();
  // An interrupt typed at the terminal went to the child's group alone; a child that it
  // ended stands for the launcher's own interruption, as a shell takes it.
  if (child.endedByTerminalInterrupt())
    noteTerminationSignal(SIGINT);
  child.takeTerminalBack();
  // The child (and after a forwarded signal, its whole group) has ended; now the run ends.
  throwIfTerminationRequested();
  return exitCodeOf(status);
}

void LinuxPlatformImpl::replaceProcess(const StringDeque &arguments) {
  if (arguments.count() == 0)
    return;
  std::vector<const char *> argv;
  for (const SString &argument : arguments)
    argv.push_back(argument.cStr());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  // An ignored signal stays ignored across exec: the program that takes over gets SIGPIPE
  // as the launcher found it, as its children do, and this launcher keeps ignoring it should
  // the exec fail.
  struct sigaction startAction {};
  struct sigaction saved {};
  startAction.sa_handler = wasIgnoredAtStart(SIGPIPE) ? SIG_IGN : SIG_DFL;
  ::sigemptyset(&startAction.sa_mask);
  ::sigaction(SIGPIPE, &startAction, &saved);
  ::execvp(argv[0], const_cast<char *const *>(argv.data()));
  ::sigaction(SIGPIPE, &saved, nullptr);
}

void LinuxPlatformImpl::getSearchRoots(StringDeque &roots) {
  roots.add("/");
}

namespace {
Platform *&replacementPlatform() {
  static Platform *replacement = nullptr;
  return replacement;
}
} // namespace

Platform &platform() {
  static LinuxPlatformImpl real;
  Platform *replacement = replacementPlatform();
  return replacement ? *replacement : real;
}

void setPlatformForTesting(Platform *replacement) {
  replacementPlatform() = replacement;
}
