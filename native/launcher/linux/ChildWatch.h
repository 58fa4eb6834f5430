// ChildWatch: the end of a child process and its hold on the terminal. Given a terminal, the
// child's process group holds the terminal's foreground while it runs, as a job started by a
// shell does, and the launcher takes the terminal back when the child has ended.
#pragma once

#include "base/Handles.h"

#include <sys/types.h>

// The launcher's terminal while the launcher holds its foreground; -1 otherwise.
int foregroundTerminal();
// Hands the terminal's foreground to a process group (SIGTTOU waits meanwhile).
void setForeground(int terminal, pid_t group);

class ChildWatch {
public:
  // pid leads its own process group; terminal is -1 or the terminal the group was given.
  ChildWatch(pid_t pid, int terminal);

  pid_t pid() const { return pid_; }
  // Takes a status that waitpid reported for the child. A child stopped from the terminal
  // stops the launcher too, and both go on together; an end is recorded.
  void onStatus(int status);
  bool ended() const { return ended_; }
  // The wait status of the ended child.
  int status() const { return status_; }
  // A descriptor that becomes readable when the child ends (Linux 5.3 and later); -1 when
  // there is none or the child has ended.
  int fd() const { return ended_ ? -1 : pidFd_.get(); }
  // True while the child's group has the terminal's foreground from the launcher.
  bool holdsTerminal() const { return holdsTerminal_; }
  // Takes the terminal's foreground back, when the child's group has it.
  void takeTerminalBack();

private:
  void followStop();

  pid_t pid_;
  int terminal_;
  bool holdsTerminal_;
  UniqueFd pidFd_;
  bool ended_ = false;
  int status_ = 0;
};
