// LauncherFile's integrity record: reading it, checking the index and entries against their
// digests, and extraction checked against them.
#include "payload/LauncherFile.h"

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/TextFunctions.h"
#include "native/launcher/linux/FileSystem.h"
#include "payload/EntryErrors.h"
#include "payload/PayloadTexts.h"

#include <unistd.h>

void LauncherFile::readIntegrityRecord(std::FILE *stream) {
  const long end = std::ftell(stream);
  if (end < 0 || fileSize_ < launcherformat::kTypeByteFromEnd)
    return;
  indexEnd_ = static_cast<std::uint64_t>(end);
  // A launcher packed without the record has nothing in the gap: nothing to look for.
  const std::uint64_t gapEnd = fileSize_ - launcherformat::kTypeByteFromEnd;
  if (gapEnd == indexEnd_)
    return;
  // An intact record fills the gap exactly.
  if (gapEnd > indexEnd_ &&
      gapEnd - indexEnd_ ==
          IntegrityRecord::sizeFor(static_cast<std::uint64_t>(entries_.count()))) {
    std::string bytes(static_cast<std::size_t>(gapEnd - indexEnd_), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size())
      integrity_ = IntegrityRecord::decode(bytes);
    if (integrity_) {
      recordStart_ = indexEnd_;
      return;
    }
  }
  // A damaged count or name length ends the index elsewhere than it was written, while the
  // record still ends at the type byte. Its index digest is all that is needed then: the
  // index does not match, and entries read from it cannot be paired with their digests.
  const UniqueFd fd = openLauncherFile(launcherPath_);
  const std::optional<IntegrityRecord::Header> header =
      IntegrityRecord::findHeader(fd.get(), indexOffset_ + 4, gapEnd);
  if (!header)
    return;
  integrity_ = IntegrityRecord{header->indexDigest, {}};
  recordStart_ = header->start;
}

bool LauncherFile::isIndexIntact() const {
  return !integrity_ || isIndexIntact(openLauncherFile(launcherPath_).get());
}

bool LauncherFile::isIndexIntact(int fd) const {
  if (!integrity_)
    return true;
  if (recordStart_ != indexEnd_)
    return false;
  const std::optional<Digest> digest =
      fd >= 0 ? digestOf(fd, indexOffset_, indexEnd_ - indexOffset_) : std::nullopt;
  return digest == integrity_->indexDigest;
}

bool LauncherFile::isEntryIntact(const FileIndexEntry &entry) const {
  return !integrity_ || isEntryIntact(entry, openLauncherFile(launcherPath_).get());
}

bool LauncherFile::isEntryIntact(const FileIndexEntry &entry, int fd) const {
  if (!integrity_)
    return true;
  const auto position = static_cast<std::size_t>(entry.getPosition());
  if (position >= integrity_->entryDigests.size())
    return false;
  const std::optional<Digest> digest =
      fd >= 0 ? digestOf(fd, entry.getOffset(), entry.getLength()) : std::nullopt;
  return digest == integrity_->entryDigests[position];
}

SString LauncherFile::extractCheckedEntry(const FileIndexEntry &entry,
                                          const SString &directory) const {
  const SString path = extractEntry(entry, directory);
  if (!integrity_)
    return path;
  // What is checked is the file that will run, not just the bytes it came from.
  std::optional<Digest> digest;
  {
    const UniqueFd fd = openForReading(path);
    if (fd)
      digest = digestOf(fd.get(), 0, entry.getLength());
  }
  const auto position = static_cast<std::size_t>(entry.getPosition());
  if (position >= integrity_->entryDigests.size() || digest != integrity_->entryDigests[position]) {
    ::unlink(path.cStr());
    throw entryDamaged(entry);
  }
  return path;
}

LauncherFile::IntegrityReport LauncherFile::checkIntegrity() {
  IntegrityReport report;
  try {
    readIndex(/*parseTagEntries=*/false);
  } catch (const LauncherException &e) {
    // Before the identification value is read the file is no launcher to speak of; after
    // it, an index that cannot be read is a damaged one.
    report.status = hasIndex_ ? 1 : 2;
    report.lines.add(
        (hasIndex_ ? payloadtext::kCheckUnreadableIndex : payloadtext::kCheckNotLauncher) +
        e.getMessage());
    return report;
  }
  if (!hasIndex_ || !integrity_) {
    report.status = 2;
    report.lines.add(hasIndex_ ? payloadtext::kCheckNoRecord : payloadtext::kCheckNoIndex);
    return report;
  }
  if (!isIndexIntact())
    report.lines.add(payloadtext::kCheckDamagedIndex);
  for (const FileIndexEntry &entry : entries_) {
    // An index read out of step with its record has no digests to pair with its entries;
    // the damaged index says it all.
    if (integrity_->entryDigests.empty() || isEntryIntact(entry))
      continue;
    report.lines.add(payloadtext::kCheckDamagedEntry + formatLong(entry.getPosition()) +
                     payloadtext::kCheckType + formatLong(entry.getType()) + " (" +
                     launcherformat::fileTypeName(entry.getType()) + ")" + payloadtext::kCheckName +
                     entry.getName());
  }
  report.status = report.lines.count() == 0 ? 0 : 1;
  if (report.status == 0)
    report.lines.add(payloadtext::kCheckIntact + formatLong(entries_.count()) +
                     payloadtext::kCheckIntactEntries);
  return report;
}
