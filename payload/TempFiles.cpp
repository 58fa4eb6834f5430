// Temporary files and directories: unique names created exclusively, removal at the end.
#include "payload/TempFiles.h"

#include "base/Deque.h"
#include "base/LauncherException.h"
#include "base/SystemError.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/MessageCatalog.h"
#include "native/launcher/linux/TrustedPath.h"
#include "payload/PayloadTexts.h"

#include <cerrno>
#include <sys/stat.h>

namespace {
struct TempState {
  SString root;
  StringDeque files;
  StringDeque directories;
  SString selfDeletingLauncher;
};

TempState &state() {
  static TempState instance;
  return instance;
}

// DIR/qgj of the next name: TMPDIR when it names a directory, else the checked root.
SString namePrefix() {
  const SString root = getTempRoot();
  const SString tmpdir = getEnvironment("TMPDIR");
  SString directory = !tmpdir.isEmpty() && isDirectory(tmpdir) ? tmpdir : root;
  while (directory.endsWith("/"))
    directory.erase(directory.length() - 1);
  return directory + "/" + payloadtext::kTempPrefix;
}

// Removal at the end of the run must not stop at one bad path, nor raise from the guard's
// destructor.
void removeQuietly(const SString &path) {
  try {
    removeTree(path);
  } catch (...) {
  }
}

void removeFirst(StringDeque &list, const SString &path) {
  for (int i = 0; i < list.count(); ++i) {
    if (list.get(i) == path) {
      list.removeAt(i);
      return;
    }
  }
}

// A temporary path goes into files written as tag files, whose lines cannot hold it.
void refuseLineBreaks(const SString &path) {
  if (path.findFirstOf("\n\r") != SString::npos)
    throw LauncherException(payloadtext::kTempRootLineBreak + escapeControlBytes(path) +
                            payloadtext::kTempRootLineBreakEnd);
}
// A name below a directory that another user may write (without the sticky bit of /tmp) could
// be renamed away and another put in its place between its creation and its use: a
// verification archive, an installer or a saved JVM file of that user's would run or be read
// as the user's. The new entry is the user's own, so the check judges the directories above.
void requireTrustedPlace(const SString &created) {
  SString reason;
  if (isTrustedPath(created, &reason))
    return;
  removeQuietly(created);
  const SString directory = created.substring(0, created.rfind('/'));
  throw LauncherException(payloadtext::kTempRootLineBreak + directory +
                          payloadtext::kUntrustedTempRoot + reason + ".");
}
} // namespace

void setTempRoot(const SString &path) {
  refuseLineBreaks(path);
  state().root = path.isEmpty() ? path : absolutePath(path);
}

void settleTemporaryDirectoryVariable() {
  const SString tmpdir = getEnvironment("TMPDIR");
  if (tmpdir.isEmpty())
    return;
  if (isDirectory(tmpdir))
    refuseLineBreaks(tmpdir);
  if (!tmpdir.startsWith("/"))
    setEnvironment("TMPDIR", absolutePath(tmpdir));
}

SString getTempRoot() {
  SString &root = state().root;
  if (root.isEmpty())
    root = payloadtext::kDefaultTempRoot;
  if (!isDirectory(root))
    throw LauncherException(getMessage(MSG_BAD_TEMP_ROOT, root.cStr()));
  return root;
}

SString createTempDirectory() {
  const SString name = createUniqueDirectory(namePrefix());
  if (name.isEmpty())
    throw LauncherException(systemErrorText(errno));
  requireTrustedPlace(name);
  state().directories.add(name);
  return name;
}

CreatedFile createTempFile() {
  CreatedFile created = createUniqueFile(namePrefix(), 0600);
  if (!created.fd)
    throw LauncherException(payloadtext::kCannotCreateTempFile + created.path);
  requireTrustedPlace(created.path);
  state().files.add(created.path);
  return created;
}

void unregisterTempFile(const SString &path) {
  removeFirst(state().files, path);
}

void unregisterTempDirectory(const SString &path) {
  removeFirst(state().directories, path);
}

void setSelfDeletingLauncher(const SString &launcherPath) {
  state().selfDeletingLauncher = launcherPath;
}

void removeTempFiles() {
  TempState &s = state();
  for (const SString &path : s.files)
    removeQuietly(path);
  for (const SString &path : s.directories)
    removeQuietly(path);
  if (s.selfDeletingLauncher.isEmpty())
    return;
  try {
    removeLauncherFile(s.selfDeletingLauncher);
  } catch (...) {
  }
}

void resetTempFilesForTesting() {
  state() = TempState();
}
