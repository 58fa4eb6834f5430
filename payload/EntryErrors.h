// The errors that name an embedded file, raised by reading and by extraction alike.
#pragma once

#include "base/LauncherException.h"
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
