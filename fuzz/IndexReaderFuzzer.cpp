// Reads arbitrary bytes after a stand-in stub as a launcher file: the trailer, the file
// index, the integrity record and the embedded tag files with their roles, through the
// code a run uses.
#include "base/Handles.h"
#include "base/LauncherException.h"
#include "fuzz/FuzzInput.h"
#include "native/launcher/linux/Console.h"
#include "payload/LauncherFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {
// What make-corpus.sh packs the seeds behind, so that their offsets hold here too.
constexpr std::string_view kStub = "#!/bin/false\n# stand-in for the launcher executable\n";
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Titles and texts are handled as a run in a UTF-8 terminal handles them.
  std::setlocale(LC_ALL, "C.UTF-8");
  // Every title a launch script sets is printed; millions of them would only fill the
  // fuzzer's log and slow it down.
  static const UniqueFile console(std::fopen("/dev/null", "w"));
  if (!console)
    std::abort();
  resetConsoleForTesting(console.get(), stdin);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // An anonymous file in memory: no disk traffic, nothing left behind.
  const UniqueFd file(memfd_create("launcher", MFD_CLOEXEC));
  if (!file)
    std::abort();
  std::string bytes(kStub);
  bytes.append(asText(data, size));
  if (write(file.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();

  LauncherFile launcher;
  launcher.setLauncherPath(SString("/proc/self/fd/" + std::to_string(file.get())));
  try {
    launcher.readIndex(true);
  } catch (const LauncherException &) {
  }
  launcher.checkIntegrity();
  for (int i = 0; i < launcher.getEntryCount(); ++i)
    launcher.isEntryIntact(*launcher.getEntry(i));
  return 0;
}
