// The errors of reading the launcher file and the embedded files it carries, raised by
// reading and by extraction alike.
#pragma once

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/SystemError.h"
#include "native/launcher/linux/FileSystem.h"
#include "payload/FileIndexEntry.h"
#include "payload/PayloadTexts.h"

#include <cstdint>

// True when the entry's bytes lie within a file of fileSize bytes.
inline bool liesWithin(const FileIndexEntry &entry, std::uint64_t fileSize) {
  return std::uint64_t{entry.getOffset()} + entry.getLength() <= fileSize;
}

// The damaged-file text for an entry whose bytes lie beyond the end of the launcher file.
inline LauncherException entryBeyondEnd(const FileIndexEntry &entry) {
  return LauncherException(payloadtext::kEntryBeyondEnd + entry.getName() +
                           payloadtext::kEntryBeyondEndSuffix);
}

// The damaged-file text for an entry whose bytes do not match their digest.
inline LauncherException entryDamaged(const FileIndexEntry &entry) {
  return LauncherException(payloadtext::kEntryDamaged + entry.getName() +
                           payloadtext::kEntryDamagedSuffix);
}

// A launcher file that cannot be opened (no descriptors left, say) is reported with the
// system's reason, never taken for a damaged one. Reads errno.
inline LauncherException cannotOpenLauncher() {
  return LauncherException(
      systemErrorMessage((SString(payloadtext::kCannotOpenLauncher) + " ").cStr()));
}

// The launcher file open for reading. Raises cannotOpenLauncher() when it cannot be opened.
inline UniqueFd openLauncherFile(const SString &path) {
  UniqueFd fd = openForReading(path);
  if (!fd)
    throw cannotOpenLauncher();
  return fd;
}
