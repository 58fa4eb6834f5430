// ChildWatch: the child's end, its stops and the terminal's foreground.
#include "native/launcher/linux/ChildWatch.h"

#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {
UniqueFd openProcessFd(pid_t pid) {
#ifdef SYS_pidfd_open
  // Without a descriptor (an older kernel, or none left) the end is looked for by polling.
  return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return UniqueFd();
#endif
}
} // namespace

int foregroundTerminal() {
  if (::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp())
    return STDIN_FILENO;
  return -1;
}

void setForeground(int terminal, pid_t group) {
  // A process outside the foreground group would be stopped by SIGTTOU for this.
  sigset_t ttou, previous;
  ::sigemptyset(&ttou);
  ::sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &previous);
  ::tcsetpgrp(terminal, group);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

ChildWatch::ChildWatch(pid_t pid, int terminal)
    : pid_(pid), terminal_(terminal), holdsTerminal_(terminal >= 0), pidFd_(openProcessFd(pid)) {}

void ChildWatch::onStatus(int status) {
  if (ended_)
    return;
  if (WIFSTOPPED(status)) {
    followStop();
    return;
  }
  status_ = status;
  ended_ = true;
  pidFd_.reset();
}

void ChildWatch::takeTerminalBack() {
  if (holdsTerminal_)
    setForeground(terminal_, ::getpgrp());
  holdsTerminal_ = false;
}

void ChildWatch::followStop() {
  if (terminal_ < 0)
    return;
  takeTerminalBack();
  ::kill(::getpid(), SIGTSTP);
  // Continued: in the foreground again (fg) the child gets the terminal back; continued in
  // the background (bg), the terminal stays with the shell. The child goes on either way.
  if (::tcgetpgrp(terminal_) == ::getpgrp()) {
    setForeground(terminal_, pid_);
    holdsTerminal_ = true;
  }
  ::kill(-pid_, SIGCONT);
}
