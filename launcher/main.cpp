// The launcher's entry point: arguments in, run result out as the exit status.
#include "base/Deque.h"
#include "base/LauncherException.h"
#include "base/TextFunctions.h"
#include "launcher/Launcher.h"
#include "launcher/TempCleanupGuard.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/MessageCatalog.h"
#include "native/launcher/linux/Signals.h"

namespace {

// The absolute path of the launcher file: argv[0] when it begins with "/", else the
// current directory, "/" and argv[0], not normalised; the running executable instead when
// that names another file (a launcher started through PATH), or when the current directory
// cannot be read (one removed under the user).
SString launcherPathFrom(const char *argv0) {
  SString path(argv0);
  if (!path.startsWith("/")) {
    try {
      path = getCurrentDirectory();
    } catch (const LauncherException &) {
      const SString running = resolveRunningExecutable(SString());
      if (running.isEmpty())
        throw;
      return running;
    }
    ensureTrailingSeparator(path);
    path += argv0;
  }
  return resolveRunningExecutable(path);
}

} // namespace

int main(int argc, char **argv) {
  installTerminationHandlers();
  // The user's character type locale: its codeset tells whether texts go out in UTF-8.
  useUserCharacterLocale();
  StringDeque arguments;
  for (int i = 1; i < argc; ++i)
    arguments.add(SString(argv[i]));

  TempCleanupGuard guard;
  SString launcherPath;
  try {
    launcherPath = launcherPathFrom(argc > 0 ? argv[0] : "");
  } catch (const LauncherException &e) {
    printErrorUnlessSilent(e.getMessage());
    return 255;
  }

  Launcher &launcher = Launcher::instance();
  const int result = launcher.run(arguments, launcherPath);
  // A launcher ended by a signal says nothing more; the guard still cleans up.
  if (pendingTerminationSignal() == 0)
    launcher.reportLaunchErrorOutput(result);
  // The shell's prompt must not follow a row of dots on the same line.
  endProgressLine();
  return result;
}
