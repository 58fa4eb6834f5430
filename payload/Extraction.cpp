// Extraction: copying an embedded file out of the launcher file, with its progress, and
// writing every embedded file with the input file that names them.
#include "payload/LauncherFile.h"

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/SystemError.h"
#include "base/TextFunctions.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/MessageCatalog.h"
#include "native/launcher/linux/Signals.h"
#include "payload/EntryErrors.h"
#include "payload/ExtractionCheck.h"
#include "payload/PayloadTexts.h"
#include "payload/RangeCopier.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {
// Extraction makes one progress step per block of this many bytes copied.
constexpr std::size_t kBytesPerProgressStep = 61439;
// Bytes handed to the kernel in one copy call: whole pages, and many of them, since a call
// per progress step costs more than the copy itself, while a termination signal is still
// seen soon.
constexpr std::size_t kBytesPerCopy = std::size_t{16} << 20;

// Creates the file that will replace path. A directory of that name stops the extraction
// before anything is written; so does running out of file descriptors, with the system's
// reason rather than advice on disk space. Any other failure is the writing error with its
// number.
void createReplacement(ReplacementFile &file, const SString &path) {
  const int error = file.create(path);
  if (error == EISDIR)
    throw LauncherException(payloadtext::kNameIsDirectory + path +
                            payloadtext::kNameIsDirectoryEnd);
  if (error == EMFILE || error == ENFILE) {
    errno = error;
    throw LauncherException(systemErrorMessage((payloadtext::kCannotCreate + path + ": ").cStr()));
  }
  if (error != 0)
    throw LauncherException(writingErrorText(error));
}

// Copies length bytes of in from offset to out, making the progress steps of the copy;
// 0 or the errno of a failed copy. A copy that ends early without an error (the launcher
// file cut short) is no failure here: the caller's checks see it.
int copyWithProgress(int in, std::uint64_t offset, std::uint64_t length, int out) {
  // The bytes go from file to file inside the kernel, so nothing is buffered here. The
  // progress still makes one step per block of the copy: one for every block end a range
  // passed, and one for the last block, whether it is short or a write into it failed.
  RangeCopier copier;
  auto position = static_cast<off_t>(offset);
  const off_t end = position + static_cast<off_t>(length);
  std::uint64_t copiedBytes = 0;
  std::uint64_t steps = 0;
  const auto stepUpTo = [&steps](std::uint64_t due) {
    for (; steps < due; ++steps)
      stepProgress(1);
  };
  int error = 0;
  while (position < end) {
    // A large entry takes a while: a termination signal ends the copy (the new file goes).
    throwIfTerminationRequested();
    // Ranges are counted from the start of the entry, so that every call after the first
    // writes at a multiple of kBytesPerCopy of the new file: the page cache fills the
    // written file fastest in large aligned pieces, and qgpack puts large entries on a page
    // boundary, so their reads start on pages as well.
    const auto n = static_cast<std::size_t>(
        std::min<off_t>(static_cast<off_t>(kBytesPerCopy), end - position));
    const ssize_t copied = copier.copyBlock(in, position, out, n);
    if (copied < 0)
      error = errno;
    if (copied <= 0)
      break;
    copiedBytes += static_cast<std::uint64_t>(copied);
    stepUpTo(copiedBytes / kBytesPerProgressStep);
  }
  if (error != 0 || copiedBytes % kBytesPerProgressStep != 0)
    stepUpTo(copiedBytes / kBytesPerProgressStep + 1);
  // What follows may take a while (a program started, an input file read) without a line to
  // carry the last dots out.
  flushProgress();
  return error;
}
} // namespace

SString LauncherFile::extractEntry(const FileIndexEntry &entry, const SString &directory) const {
  const SString &name = entry.getName();
  if (!launcherformat::isValidEntryName(name.view()))
    throw LauncherException(payloadtext::kInvalidEmbeddedName + name);

  const UniqueFd in = openLauncherFile(launcherPath_);
  struct stat status {};
  if (::fstat(in.get(), &status) != 0 ||
      !liesWithin(entry, static_cast<std::uint64_t>(status.st_size)))
    throw entryBeyondEnd(entry);

  std::uint64_t bytes = entry.getLength();
  std::uint64_t files = 1;
  if (entry.isCompressed()) {
    bytes += entry.getDecompressedSize();
    files += entry.getDecompressedFileCount();
  }
  if (!hasFreeSpace(directory, bytes, files))
    throw LauncherException(writingErrorText(0));

  SString path = directory;
  ensureTrailingSeparator(path);
  path += name;
  ReplacementFile out;
  createReplacement(out, path);

  int error = copyWithProgress(in.get(), entry.getOffset(), entry.getLength(), out.fd());
  if (error == 0 && (entry.getType() == FILE_JVM_INSTALLER || entry.getType() == FILE_LAUNCHER))
    error = out.makeExecutable();
  if (error == 0)
    error = out.commit();
  if (error != 0)
    throw LauncherException(writingErrorText(error));
  return path;
}

void LauncherFile::extractAll() const {
  checkExtractionNames(entries_, SString());
  TagFile inputFile;
  inputFile.setValue("ACTION", "RUN_INSTRUCTIONS");
  for (const FileIndexEntry &entry : entries_) {
    switch (entry.getType()) {
    case FILE_JVM:
      inputFile.addValue("JVM", entry.getName());
      break;
    case FILE_LAUNCH_SCRIPT:
      inputFile.setValue("LAUNCHSCRIPT", entry.getName());
      break;
    case FILE_INSTRUCTIONS:
      inputFile.setValue("INSTRUCTIONS", entry.getName());
      break;
    default:
      break;
    }
    extractEntry(entry, SString());
  }
  // Written here rather than with TagFile::write so that a failure is reported: a missing
  // input.tag would make the whole extraction useless.
  ReplacementFile file;
  createReplacement(file, payloadtext::kInputTagName);
  int error = writeAll(file.fd(), inputFile.toText().view()) ? 0 : errno;
  if (error == 0)
    error = file.commit();
  if (error != 0)
    throw LauncherException(writingErrorText(error));
}
