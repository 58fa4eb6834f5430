// LauncherFile: reading the file index, and giving embedded and named files their roles.
#include "payload/LauncherFile.h"

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/Log.h"
#include "base/TextFunctions.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/MessageCatalog.h"
#include "native/launcher/linux/Signals.h"
#include "native/launcher/linux/TrustedPath.h"
#include "payload/EntryErrors.h"
#include "payload/PayloadTexts.h"

#include <sys/stat.h>
#include <unistd.h>

void LauncherFile::readIndex(bool parseTagEntries) {
  if (indexRead_)
    return;
  UniqueFile file(std::fopen(launcherPath_.cStr(), "rb"));
  if (!file)
    throw cannotOpenLauncher();
  try {
    std::FILE *stream = file.get();
    struct stat status {};
    if (::fstat(::fileno(stream), &status) == 0)
      fileSize_ = static_cast<std::uint64_t>(status.st_size);
    if (std::fseek(stream, -launcherformat::kTrailerSize, SEEK_END) != 0)
      throw LauncherException(payloadtext::kInvalidFormat);
    const std::uint32_t indexOffset = readBigEndian(stream, 4, payloadtext::kNoIndexOffset);
    const std::uint32_t identification = readBigEndian(stream, 4, payloadtext::kNoIdentification);
    if (identification == launcherformat::kIdentification) {
      hasIndex_ = true;
      if (std::fseek(stream, static_cast<long>(indexOffset), SEEK_SET) != 0)
        throw LauncherException(payloadtext::kInvalidIndexOffset);
      indexOffset_ = indexOffset;
      readEntries(stream);
      readIntegrityRecord(stream);
      logEntries();
      // The digests read the file already open: what is checked is what is parsed.
      if (parseTagEntries && !isIndexIntact(::fileno(stream)))
        throw LauncherException(payloadtext::kIndexDamaged);
      if (parseTagEntries)
        applyEmbeddedFiles(stream);
    }
  } catch (const LauncherException &) {
    throw;
  } catch (const TerminationRequested &) {
    throw;
  } catch (...) {
    // Only the reader's own errors are the user's business; anything else leaves the index
    // as far as it got.
  }
  indexRead_ = true;
}

void LauncherFile::readEntries(std::FILE *stream) {
  // The count is signed on disk: 2^31 and above means no entries.
  const auto count = static_cast<std::int32_t>(readBigEndian(stream, 4, payloadtext::kNoFileCount));
  for (std::int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<FileIndexEntry>();
    entry->setPosition(i);
    entry->read(stream);
    entries_.add(std::move(entry));
  }
}

void LauncherFile::logEntries() const {
  if (getLogFile().isEmpty())
    return;
  // Plain entries have no prefix, so several of them in one write read exactly as one write
  // each; an index of a million entries would otherwise cost a million writes.
  constexpr SString::size_type kBatchBytes = 64 * 1024;
  SString batch;
  for (const FileIndexEntry &entry : entries_) {
    if (!batch.isEmpty())
      batch += '\n';
    batch += payloadtext::kLogFileType + formatLong(entry.getType()) + payloadtext::kLogFileId +
             formatLong(entry.getId()) + payloadtext::kLogLength + formatLong(entry.getLength()) +
             payloadtext::kLogOffset + formatLong(entry.getOffset()) + payloadtext::kLogFileName +
             entry.getName();
    if (batch.length() >= kBatchBytes) {
      log(batch, LOG_PLAIN);
      batch = SString();
    }
  }
  if (!batch.isEmpty())
    log(batch, LOG_PLAIN);
}

FileIndexEntry *LauncherFile::findEntryById(std::uint32_t id) const {
  for (FileIndexEntry &entry : entries_) {
    if (entry.getId() == id)
      return &entry;
  }
  return nullptr;
}

const FileIndexEntry *LauncherFile::firstEntryOfType(int type) const {
  for (const FileIndexEntry &entry : entries_) {
    if (entry.getType() == type)
      return &entry;
  }
  return nullptr;
}

void LauncherFile::applyEmbeddedFiles(std::FILE *stream) {
  for (FileIndexEntry &entry : entries_) {
    if (!entry.isTagFile())
      continue;
    // Every tag entry is parsed, even when its role is taken, so that its syntax is checked.
    if (!liesWithin(entry, fileSize_))
      throw entryBeyondEnd(entry);
    if (!isEntryIntact(entry, ::fileno(stream)))
      throw entryDamaged(entry);
    entry.parseTagFile(stream);
    TagFile &tagFile = *entry.getTagFile();
    switch (entry.getType()) {
    case FILE_INSTRUCTIONS:
      if (!instructions_)
        withErrorText(ERR_LOADING_INSTRUCTIONS,
                      [&] { instructions_ = std::make_unique<Instructions>(tagFile); });
      break;
    case FILE_JVM:
      if (!jvmFilesGiven_)
        withErrorText(ERR_LOADING_JVM_FILE,
                      [&] { jvmFiles_.addJVMFile(std::make_unique<JVMFile>(tagFile)); });
      break;
    case FILE_LAUNCH_SCRIPT:
      if (!launchScript_)
        withErrorText(ERR_LOADING_LAUNCH_SCRIPT, [&] {
          launchScript_ = std::make_unique<LaunchScript>(tagFile, /*captureOutput=*/true);
          setConsoleOutput(launchScript_->getConsoleOutput());
          setTitle(launchScript_->getDescription());
        });
      break;
    default:
      break;
    }
  }
  jvmFilesGiven_ = true;
}

void LauncherFile::applyInputFile(const TagFile &inputFile) {
  const SString instructionsPath = inputFile.getValue("INSTRUCTIONS");
  if (!instructionsPath.isEmpty())
    withErrorText(ERR_LOADING_INSTRUCTIONS, [&] {
      instructions_ = std::make_unique<Instructions>(*loadTagFile(instructionsPath));
    });

  const SString launchScriptPath = inputFile.getValue("LAUNCHSCRIPT");
  if (!launchScriptPath.isEmpty())
    withErrorText(ERR_LOADING_LAUNCH_SCRIPT, [&] {
      launchScript_ =
          std::make_unique<LaunchScript>(*loadTagFile(launchScriptPath), /*captureOutput=*/true);
      setConsoleOutput(launchScript_->getConsoleOutput());
      setTitle(launchScript_->getDescription());
    });

  SString verifyClasspath = inputFile.getValue("VERIFY_CLASSPATH");
  const SString verifyClassName = inputFile.getValue("VERIFY_CLASS_NAME");
  // A plain path is one class-path element: quoted, it reaches Java whole (written in
  // doubled quotes, it arrives quoted already). The verification runs in the launcher's
  // directory, so a relative one is made absolute here, as the caller meant it.
  if (!verifyClasspath.isEmpty() && !verifyClasspath.startsWith("\""))
    verifyClasspath = "\"" + absolutePath(verifyClasspath) + "\"";
  if (!verifyClasspath.isEmpty() && !verifyClassName.isEmpty())
    jvmFiles_.setVerifyClass(verifyClasspath, verifyClassName);

  const SString title = inputFile.getValue("UI_TITLE");
  if (!title.isEmpty())
    setTitle(title);

  const int jvmCount = inputFile.getValueCount("JVM");
  for (int i = 0; i < jvmCount; ++i) {
    // Even an empty value settles the JVM files: the payload's are then not used.
    jvmFilesGiven_ = true;
    const SString path = inputFile.getValue("JVM", static_cast<unsigned>(i));
    if (path.isEmpty())
      continue;
    withErrorText(ERR_LOADING_JVM_FILE,
                  [&] { jvmFiles_.addJVMFile(std::make_unique<JVMFile>(*loadTagFile(path))); });
  }
}

TagFile *LauncherFile::loadTagFile(const SString &path) {
  return tagFiles_.add(std::make_unique<TagFile>(path));
}

int readLauncherType(const SString &path) {
  const UniqueFd fd = openForReading(path);
  if (!fd)
    return -1;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || status.st_size < launcherformat::kTypeByteFromEnd)
    return -1;
  unsigned char type = 0;
  if (::pread(fd.get(), &type, 1, status.st_size - launcherformat::kTypeByteFromEnd) != 1)
    return -1;
  return type;
}
