// The diagnostic log.
#include "base/Log.h"

#include "base/Handles.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct LogState {
  SString fileName;
  bool separatorWritten = false;
  // The file named by fileName, kept open between lines; each line is one appending write,
  // so it is in the file when log returns and lines of several launchers never mix.
  UniqueFd file;
};

LogState &state() {
  static LogState logState;
  return logState;
}

// A regular file, a pipe or a character device (a terminal, /dev/null) takes log lines; a
// block device or a socket does not.
bool isLogTarget(const struct stat &status) {
  return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
}

// A file, a FIFO or a link that a user other than root and the user made: in a shared
// directory such as /tmp, another user may have made the name the user gives for the log,
// to read the lines or, through a link, to have them appended to one of the user's own
// files. Devices (a terminal, /dev/null) are the system's.
bool isAnotherUsers(const struct stat &status) {
  const bool named = S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISLNK(status.st_mode);
  return named && status.st_uid != 0 && status.st_uid != ::geteuid();
}

// Never waits: a FIFO without a reader fails to open (the line is dropped and the next one
// tries again), and a full pipe drops lines rather than stalling the run.
UniqueFd openLogFile(const SString &name) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  UniqueFd fd(retryOnEintr([&] { return ::open(name.cStr(), kFlags | O_NOFOLLOW, 0666); }));
  // A link is followed only when it is the user's or root's (/dev/stdout is root's).
  if (!fd && errno == ELOOP) {
    struct stat link {};
    if (::lstat(name.cStr(), &link) != 0 || isAnotherUsers(link))
      return UniqueFd();
    fd.reset(retryOnEintr([&] { return ::open(name.cStr(), kFlags, 0666); }));
  }
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0 || !isLogTarget(status) || isAnotherUsers(status))
    return UniqueFd();
  return fd;
}

const char *prefixOf(int level) {
  switch (level) {
  case LOG_WARNING:
    return "WARNING: ";
  case LOG_ERROR:
    return "ERROR: ";
  default:
    return "";
  }
}

} // namespace

void log(const SString &message, int level) {
  LogState &s = state();
  if (s.fileName.isEmpty())
    return;
  if (!s.file) {
    s.file = openLogFile(s.fileName);
    if (!s.file)
      return;
  }
  std::string line;
  if (!s.separatorWritten) {
    line = "------------------\n";
    s.separatorWritten = true;
  }
  line += prefixOf(level);
  line += message.view();
  line += '\n';
  writeAll(s.file.get(), line);
}

void log(const char *message, int level) {
  log(SString(message), level);
}

bool isAnotherUsersLogFile(const SString &name) {
  struct stat status {};
  if (::lstat(name.cStr(), &status) == 0 && isAnotherUsers(status))
    return true;
  return ::stat(name.cStr(), &status) == 0 && isAnotherUsers(status);
}

void setLogFile(const SString &name) {
  LogState &s = state();
  if (name != s.fileName)
    s.file.reset();
  s.fileName = name;
}

const SString &getLogFile() {
  return state().fileName;
}

void resetLogForTesting() {
  state() = LogState();
}
