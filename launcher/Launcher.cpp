// Launcher: the option loop, the default run and the services the other subsystems call.
#include "launcher/Launcher.h"

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/Log.h"
#include "base/TextFunctions.h"
#include "instructions/Instructions.h"
#include "instructions/InstructionsException.h"
#include "launcher/LauncherOptions.h"
#include "launcher/LauncherTexts.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/MessageCatalog.h"
#include "native/launcher/linux/Signals.h"
#include "native/launcher/linux/TrustedPath.h"
#include "payload/PayloadTexts.h"
#include "payload/RangeCopier.h"
#include "payload/TempFiles.h"

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The wizard's exit code for a failure that it has already told the user about.
constexpr int kQuietExitCode = 232;

std::unique_ptr<Launcher> &launcherHolder() {
  static auto launcher = std::make_unique<Launcher>();
  return launcher;
}

} // namespace

Launcher &Launcher::instance() {
  return *launcherHolder();
}

void Launcher::resetForTesting() {
  launcherHolder() = std::make_unique<Launcher>();
}

int Launcher::run(const StringDeque &arguments, const SString &launcherPath) {
  launcherPath_ = launcherPath;
  originalLauncherName_ = launcherPath;
  launcherFile_.setLauncherPath(launcherPath);
  for (const SString &argument : arguments)
    allArguments_.add(argument);

  SString failure;
  try {
    return processCommandLine(arguments);
  } catch (const LauncherException &e) {
    failure = e.getMessage();
  } catch (const std::exception &e) {
    // Nothing raises these on purpose; ending in order keeps the temporary files cleaned.
    failure = SString(launchertext::kUnexpectedFailure) + e.what();
  } catch (const RangeException &) {
    failure = SString(launchertext::kUnexpectedFailure) + "position out of range";
  } catch (const LengthException &) {
    failure = SString(launchertext::kUnexpectedFailure) + "text too long";
  } catch (const TerminationRequested &e) {
    log(launchertext::kEndedBySignal + formatLong(e.getSignal()) + ".", LOG_WARNING);
    return e.exitStatus();
  }
  printErrorUnlessSilent(failure);
  log(failure, LOG_ERROR);
  return -1;
}

int Launcher::processCommandLine(const StringDeque &arguments) {
  settleTemporaryDirectoryVariable();
  setRunningAsCopy(false);
  setProgress(0);
  OptionState state;
  for (int i = 0; i < arguments.count(); ++i)
    processOption(arguments, i, state);
  if (!state.defaultRun)
    return state.result;

  readIndexForRun(/*parseTagEntries=*/true);
  // An input file may run a bare stub with files from disk; only a payload must be whole.
  if (!state.inputFileRead)
    requireIndex();
  // Without a script the run ends at once: no closing line break for progress never shown.
  if (!launcherFile_.getInstructions())
    return -1;
  const int result = runInstructions();
  setProgress(100);
  return result;
}

// Applies the option at index, taking its value (if any) by moving index on; any other
// argument is kept for the launched command.
void Launcher::processOption(const StringDeque &arguments, int &index, OptionState &state) {
  const SString &option = arguments.get(index);
  const bool hasValue = index + 1 < arguments.count();
  auto takeValue = [&]() -> const SString & { return arguments.get(++index); };

  const LauncherOptionSpec *spec = findLauncherOption(option);
  if (!spec) {
    extraArguments_.add(option);
    return;
  }
  // No default: the compiler names an option of the table that has no case here.
  switch (spec->option) {
  case LauncherOption::Log:
    if (hasValue) {
      setLogFileChecked(takeValue());
    } else {
      state.result = -1;
      printUnlessSilent(getErrorText(ERR_LOG_FILE_MISSING));
    }
    break;
  case LauncherOption::Orig:
    if (hasValue) {
      originalLauncherName_ = takeValue();
      setRunningAsCopy(true);
    } else {
      state.result = -1;
      printUnlessSilent(launchertext::kMissingOriginalName);
    }
    break;
  case LauncherOption::TempDir:
    if (hasValue)
      setTempRoot(takeValue());
    break;
  case LauncherOption::QgSilent:
    setSilent(true);
    break;
  case LauncherOption::Silent:
    setSilent(true);
    extraArguments_.add(option);
    break;
  case LauncherOption::JavaHome:
    if (hasValue)
      userJavaHome_ = takeValue();
    break;
  case LauncherOption::Extract:
    extractPayload();
    state.defaultRun = false;
    break;
  case LauncherOption::In:
    if (!hasValue) {
      printUnlessSilent(getErrorText(ERR_INPUT_FILE_MISSING));
      state.defaultRun = false;
      state.result = -1;
    } else {
      processInputFile(takeValue(), state);
    }
    break;
  case LauncherOption::Check: {
    // Like -qg:version: no default run, and the options after it still count. The check
    // reads the file on its own, so that an input file after it still has the run's index
    // read with its tag files.
    LauncherFile checked;
    checked.setLauncherPath(launcherFile_.getLauncherPath());
    const LauncherFile::IntegrityReport report = checked.checkIntegrity();
    for (const SString &line : report.lines)
      printOptionOutput(escapeControlBytes(line));
    state.result = report.status;
    state.defaultRun = false;
    break;
  }
  case LauncherOption::Version:
    printOptionOutput(launchertext::kVersion);
    state.defaultRun = false;
    break;
  case LauncherOption::Help:
    // Works on a bare stub: nothing of the file is read, and nothing after it counts.
    for (const SString &line : launcherHelpLines())
      printOptionOutput(line);
    state.result = 0;
    state.defaultRun = false;
    index = arguments.count();
    break;
  case LauncherOption::JavaConsole:
    javaConsole_ = true;
    break;
  case LauncherOption::Console:
    javaConsole_ = true;
    extraArguments_.add(option);
    break;
  case LauncherOption::ClasspathPrepend:
    if (hasValue)
      classpathPrepend_ = takeValue();
    break;
  case LauncherOption::ClasspathAppend:
    if (hasValue)
      classpathAppend_ = takeValue();
    break;
  }
}

void Launcher::setLogFileChecked(const SString &name) {
  struct stat status {};
  const char *kind = nullptr;
  if (!name.isEmpty() && ::stat(name.cStr(), &status) == 0 && !S_ISCHR(status.st_mode))
    kind = describeFileKind(status.st_mode);
  if (!kind && !name.isEmpty() && isAnotherUsersLogFile(name))
    kind = launchertext::kOwnedByAnotherUser;
  if (!kind) {
    setLogFile(name);
    return;
  }
  printUnlessSilent(launchertext::kLogUnusable + name + launchertext::kItIs + kind + ".");
}

void Launcher::readIndexForRun(bool parseTagEntries) {
  withErrorText(ERR_LOAD_INDEX, [&] { launcherFile_.readIndex(parseTagEntries); });
}

void Launcher::requireIndex() const {
  // A launcher cut short (an interrupted download) has lost its trailer; saying nothing
  // would leave the user with a bare failure.
  if (!launcherFile_.hasIndex())
    throw LauncherException(payloadtext::kNoFileIndex);
}

void Launcher::extractPayload() {
  readIndexForRun(/*parseTagEntries=*/false);
  requireIndex();
  withErrorText(ERR_EXTRACT, [&] { launcherFile_.extractAll(); });
  setProgress(100);
}

int Launcher::runInstructions() {
  Instructions *instructions = launcherFile_.getInstructions();
  if (!instructions)
    return -1;
  try {
    return instructions->run(*this);
  } catch (const InstructionsException &e) {
    throw LauncherException(SString(launchertext::kErrorInInstructions) + e.getMessage() +
                            launchertext::kLineNumberOpen + formatLong(e.getLineNumber()) +
                            launchertext::kLineNumberClose);
  }
}

SString Launcher::getOriginalLauncherDir() const {
  const SString::size_type separator = originalLauncherName_.findLastOf("/\\");
  return separator == SString::npos ? SString() : originalLauncherName_.substring(0, separator);
}

int Launcher::getLauncherType(const SString &path) {
  const bool own = path == launcherPath_;
  if (own && launcherType_ != -1)
    return launcherType_;
  const int type = readLauncherType(path);
  // A failed read of the own file is retried next time, since -1 means "not read".
  if (own)
    launcherType_ = type;
  return type;
}

SString Launcher::getApplicationArchive() {
  if (!applicationArchivePath_.isEmpty())
    return applicationArchivePath_;
  const SString directory = createTempDirectory();
  for (const FileIndexEntry &entry : launcherFile_.getEntries())
    if (entry.getType() == FILE_APPLICATION_ARCHIVE)
      applicationArchivePath_ = launcherFile_.extractEntry(entry, directory);
  return applicationArchivePath_;
}

SString Launcher::getApplicationArchive(const SString &name) {
  if (!applicationArchivePath_.isEmpty())
    return applicationArchivePath_;
  SString source = getOriginalLauncherDir();
  ensureTrailingSeparator(source);
  source.append(name);

  SString target = createTempDirectory();
  ensureTrailingSeparator(target);
  const SString::size_type separator = name.findLastOf("/\\");
  target.append(separator == SString::npos ? name : name.substring(separator + 1));

  // The archive runs as the user's program: one that another user could have put next to
  // the launcher, or changed, counts as missing. So does one that is not there when it is
  // checked (not even as a link that leads nowhere): it could be put there before the copy.
  struct stat status {};
  if (::lstat(source.cStr(), &status) != 0)
    return applicationArchivePath_;
  SString reason;
  if (!isTrustedPath(absolutePath(source), &reason)) {
    log(launchertext::kUntrustedArchive + source + " (" + reason + ")", LOG_WARNING);
    return applicationArchivePath_;
  }
  // Only a regular file is copied: a FIFO of that name would stop the run, a link to a device
  // would copy without end. Anything else counts as missing.
  const UniqueFd in = openRegularFile(source);
  if (!in)
    return applicationArchivePath_;
  // The directory was made for this file a moment ago, so the name is new.
  UniqueFd out(retryOnEintr([&] {
    return ::open(target.cStr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }));
  if (!out)
    return applicationArchivePath_;
  RangeCopier copier;
  off_t position = 0;
  int writeError = copier.copyToEnd(in.get(), position, out.get());
  if (::close(out.release()) != 0 && writeError == 0)
    writeError = errno;
  applicationArchivePath_ = target;
  if (writeError != 0)
    throw LauncherException(writingErrorText(writeError));
  return applicationArchivePath_;
}

void Launcher::extractClasspathArchives(StringDeque &paths) {
  const SString directory = createTempDirectory();
  for (const FileIndexEntry &entry : launcherFile_.getEntries())
    if (entry.getType() == FILE_CLASSPATH_ARCHIVE)
      paths.add(launcherFile_.extractEntry(entry, directory));
}

SString Launcher::getTempRoot() {
  return ::getTempRoot();
}

SString Launcher::saveMatchAsJVMFile(const JVMMatch &match) {
  CreatedFile file = createTempFile();
  TagFile *tagFile = match.getTagFile();
  tagFile->setJVMSettings(match.getHome(), file.path, match.getJVMTemp());
  // Written through the descriptor that created the file: the name is never opened again.
  if (!writeAll(file.fd.get(), tagFile->toText().view()))
    throw LauncherException(writingErrorText(errno));
  return file.path;
}

bool Launcher::showsLaunchErrorOutput(int result) {
  if (result == 0)
    return false;
  // Exit code 232 from a launcher of type 0 or 2 is a quiet failure.
  const int type = getLauncherType(launcherPath_);
  return (type != 0 && type != 2) || result != kQuietExitCode;
}

void Launcher::reportLaunchErrorOutput(int result) {
  if (showsLaunchErrorOutput(result) && !launchErrorOutput_.isEmpty())
    printUnlessSilent(launchErrorOutput_);
}

void Launcher::setRunningAsCopy(bool on) {
  runningAsCopy_ = on;
  setSelfDeletingLauncher(on ? launcherPath_ : SString());
}

SString Launcher::getStringVariable(int n) const {
  if (n < 1 || n > 10)
    throw LauncherException(SString(launchertext::kInvalidStringVariable) + formatLong(n));
  return stringVariables_[static_cast<std::size_t>(n - 1)];
}

void Launcher::setStringVariable(int n, const SString &value) {
  if (n < 1 || n > 10)
    throw LauncherException(SString(launchertext::kInvalidStringVariable) + formatLong(n));
  stringVariables_[static_cast<std::size_t>(n - 1)] = value;
}

int Launcher::getNumericVariable(int n) const {
  if (n < 1 || n > 5)
    throw LauncherException(SString(launchertext::kInvalidNumericVariable) + formatLong(n));
  return numericVariables_[static_cast<std::size_t>(n - 1)];
}

void Launcher::setNumericVariable(int n, int value) {
  if (n < 1 || n > 5)
    throw LauncherException(SString(launchertext::kInvalidNumericVariable) + formatLong(n));
  numericVariables_[static_cast<std::size_t>(n - 1)] = value;
}

int Launcher::doLaunch(const SString &jvmFilePath, short seconds) {
  LaunchScript *script = launcherFile_.getLaunchScript();
  if (!script)
    return -1;
  const TagFile jvmFile(jvmFilePath);
  return launch(*script, jvmFile, seconds);
}

int Launcher::doLaunchById(int fileId, short seconds) {
  LaunchScript *script = launcherFile_.getLaunchScript();
  const FileIndexEntry *entry = launcherFile_.findEntryById(static_cast<std::uint32_t>(fileId));
  if (!script || !entry || entry->getType() != FILE_JVM || !entry->getTagFile()) {
    log(launchertext::kNothingToLaunch, LOG_ERROR);
    return -1;
  }
  return launch(*script, *entry->getTagFile(), seconds);
}

int Launcher::launch(LaunchScript &script, const TagFile &jvmFile, short seconds) {
  if (seconds > 0) {
    showStatus(STATUS_RUNNING);
    showSearchStatus(SEARCH_NONE, SString());
  }
  // The number has no other use: no timer runs.
  disableConsoleOutput();
  const int result = script.execute(*this, jvmFile, &extraArguments_, javaConsole_);
  launchErrorOutput_ = script.getCapturedError();
  return result;
}

void Launcher::doInitializeUI() {
  showStatus(STATUS_INITIALIZING);
  showSearchStatus(SEARCH_NONE, SString());
  enableConsoleOutput();
}
