// The input-file option: another program names an action and its settings in a tag file,
// and reads the result as plain lines on standard output.
#include "launcher/Launcher.h"

#include "base/Handles.h"
#include "base/LauncherException.h"
#include "base/Log.h"
#include "base/TextFunctions.h"
#include "launcher/LauncherTexts.h"
#include "launcher/ResultJson.h"
#include "native/launcher/linux/ChildProcess.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/MessageCatalog.h"
#include "payload/TempFiles.h"

#include <exception>
#include <optional>

namespace lt = launchertext;

namespace {
// Keys of an input file.
constexpr const char *kActionKey = "ACTION";
constexpr const char *kLogFileKey = "LOGFILE";
constexpr const char *kShowProgressKey = "SHOW_PROGRESS";
constexpr const char *kShowFailMessageKey = "SHOW_FAIL_MSG";
constexpr const char *kVerifyJvmFileKey = "VERIFY_JVM_FILE";
constexpr const char *kVerifyJvmHomeKey = "VERIFY_JVM_HOME";
constexpr const char *kInstallJvmExeKey = "INSTALL_JVM_EXE";
constexpr const char *kInstallJvmDestKey = "INSTALL_JVM_DEST";
constexpr const char *kResultFormatKey = "RESULT_FORMAT";
// The accepted RESULT_FORMAT values; an absent value counts as lines.
constexpr const char *kResultFormatLines = "lines";
constexpr const char *kResultFormatJson = "json";

// Writes a count or a 1/0 flag as a result line of its own.
void writeNumber(long value) {
  printResultLine(formatLong(value));
}
} // namespace

void Launcher::processInputFile(const SString &argument, OptionState &state) {
  try {
    // Some shells pass the name between its quotes.
    SString name = argument;
    // One leading and one trailing quote are each removed on their own, so a lone quote at either
    // end goes too; a bare "" becomes empty and is refused.
    if (name.startsWith("\""))
      name.erase(0, 1);
    if (name.endsWith("\""))
      name.erase(name.length() - 1);
    if (name.isEmpty())
      throw LauncherException(getErrorText(ERR_OPEN_INPUT_FILE));
    const std::optional<SString> text = readNamedFile(name, TagFile::kMaxTagFileBytes);
    // An empty optional means the file could not be read.
    if (!text)
      throw LauncherException(getErrorText(ERR_OPEN_INPUT_FILE));
    log(lt::kLoadingInputFile + argument);
    TagFile inputFile;
    inputFile.parse(text->view(), argument);
    // The log is set before the payload is configured, so what follows goes to the input file's
    // log; an absent LOGFILE passes an empty name, which setLogFileChecked hands to setLogFile
    // unchecked.
    setLogFileChecked(inputFile.getValue(kLogFileKey));

    try {
      launcherFile_.applyInputFile(inputFile);
    } catch (const LauncherException &e) {
      // The message is printed here and, after the rethrow, again by the outer handler with the
      // ERR_INPUT_FILE text in front.
      printErrorUnlessSilent(e.getMessage());
      throw;
    }
    // Read only after the input file has been applied, with tag entries parsed, so the action
    // works on the payload as the input file set it up.
    readIndexForRun(/*parseTagEntries=*/true);
    // Tells processCommandLine that a default run need not demand a whole payload index.
    state.inputFileRead = true;
    performAction(inputFile, state);
  } catch (const LauncherException &e) {
    printErrorUnlessSilent(getErrorText(ERR_INPUT_FILE) + e.getMessage());
    throw;
  }
}

void Launcher::performAction(const TagFile &inputFile, OptionState &state) {
  const bool showProgress = inputFile.getBoolean(kShowProgressKey, false);
  const bool showFailureMessage = inputFile.getBoolean(kShowFailMessageKey, false);
  // Console output stays on when either progress or the failure message is asked for.
  if (!showProgress && !showFailureMessage)
    disableConsoleOutput();
  else
    enableConsoleOutput();
  if (showProgress)
    setProgress(0);

  const SString format = inputFile.getValue(kResultFormatKey);
  // Any value but lines or json is refused before an action runs.
  if (!format.isEmpty() && format != kResultFormatLines && format != kResultFormatJson) {
    const SString text = lt::kInvalidResultFormat + format;
    printErrorUnlessSilent(text);
    throw LauncherException(text);
  }
  jsonResults_ = format == kResultFormatJson;

  const SString action = inputFile.getValue(kActionKey);
  // RUN_INSTRUCTIONS returns before setProgress(100) with defaultRun on, so processCommandLine
  // then runs the script as for a plain start.
  if (action == "RUN_INSTRUCTIONS") {
    state.defaultRun = true;
    return;
  }
  // Every other action ends the run here: processCommandLine returns state.result.
  state.defaultRun = false;
  if (action == "SEARCH") {
    searchAction(showProgress, showFailureMessage);
  } else if (action == "SEARCH_ALL") {
    searchAllAction(showProgress, showFailureMessage);
  } else if (action == "VERIFY_JVM") {
    const SString file = inputFile.getValue(kVerifyJvmFileKey);
    const SString home = inputFile.getValue(kVerifyJvmHomeKey);
    // Both keys are required; without either, the result is -1 and nothing is written to standard
    // output.
    if (file.isEmpty() || home.isEmpty()) {
      log(lt::kVerifyJvmKeysMissing, LOG_ERROR);
      state.result = -1;
      return;
    }
    verifyJVMAction(showProgress, showFailureMessage, file, home);
  } else if (action == "INSTALL_JVM") {
    const SString command = inputFile.getValue(kInstallJvmExeKey);
    const SString destination = inputFile.getValue(kInstallJvmDestKey);
    // With either key absent nothing runs and no line is written, yet setProgress(100) is still
    // reached.
    if (!command.isEmpty() && !destination.isEmpty())
      installJVMAction(showProgress, showFailureMessage, command, destination);
  } else {
    // An empty or unknown ACTION is refused; processInputFile prints it again with its prefix.
    const SString text = getErrorText(ERR_INVALID_ACTION) + action;
    printErrorUnlessSilent(text);
    throw LauncherException(text);
  }
  setProgress(100);
}

void Launcher::searchAction(bool showProgress, bool showFailureMessage) {
  try {
    doFindJVM(showProgress, showFailureMessage);
    // doFindJVM leaves its outcome in N1, and the home and saved JVM file in S1 and S2.
    const int found = getNumericVariable(1);
    // In lines format the number comes first, so a lone 0 means no JVM; in json nothing is written
    // when none is found.
    if (!jsonResults_)
      writeNumber(found);
    if (found != 0) {
      if (jsonResults_) {
        printResultLine(jvmMatchJson(getStringVariable(1), getStringVariable(2), foundProperties_));
      } else {
        printResultLine(getStringVariable(1));
        printResultLine(getStringVariable(2));
      }
      // The saved JVM file is the caller's now.
      unregisterTempFile(getStringVariable(2));
    }
  } catch (const LauncherException &) {
    // The search has told and logged it already; the caller sees no result lines.
  } catch (const std::exception &) {
    // Other failures are only logged; either way the action returns normally and the run reaches
    // setProgress(100).
    log(lt::kUnexpectedSearchFailure, LOG_ERROR);
  }
}

void Launcher::searchAllAction(bool showProgress, bool showFailureMessage) {
  log(lt::kFindingAllJVMs);
  beginSearchOutput(showProgress);
  try {
    JVMMatchPtrDeque matches;
    // stopAtFirst false collects every match, not only the first.
    launcherFile_.getJVMFiles().searchAll(*this, matches, /*stopAtFirst=*/false);
    if (!jsonResults_)
      writeNumber(matches.count());
    for (const JVMMatch &match : matches) {
      // Each match gets its own temporary JVM file, handed to the caller by unregistering it right
      // after it is written.
      const SString path = saveMatchAsJVMFile(match);
      unregisterTempFile(path);
      if (jsonResults_) {
        printResultLine(jvmMatchJson(match.getHome(), path, match.getProperties()));
      } else {
        printResultLine(match.getHome());
        printResultLine(path);
      }
    }
  } catch (const LauncherException &e) {
    const SString text = getErrorText(ERR_SEARCH_ALL) + e.getMessage();
    log(text, LOG_ERROR);
    // The failure is always logged but printed only when SHOW_FAIL_MSG asked for it; in lines
    // format a count of 0 follows.
    if (showFailureMessage)
      printErrorUnlessSilent(text);
    if (!jsonResults_)
      writeNumber(0);
  }
}

void Launcher::verifyJVMAction(bool showProgress, bool showFailureMessage,
                               const SString &jvmFilePath, const SString &jvmHome) {
  TagFile jvmFile(jvmFilePath);
  verifyJVMFile(showProgress, showFailureMessage, jvmFile, jvmHome);
  // N1, set by verifyJVMFile to 1 or 0, is written in every format, json included.
  writeNumber(getNumericVariable(1));
}

void Launcher::installJVMAction(bool, bool, const SString &installerCommand,
                                const SString &destination) {
  runCommand(installerCommand, destination, /*capture=*/false, /*redirect=*/false, nullptr, nullptr,
             /*replace=*/false);
  SString jvmFilePath = destination;
  // A separator is added only when missing, so "/opt/jdk" and "/opt/jdk/" both give "/opt/jdk/"
  // followed by the JVM file name.
  ensureTrailingSeparator(jvmFilePath);
  jvmFilePath += lt::kJvmFileName;
  TagFile jvmFile(jvmFilePath);
  // Marked not temporary, since the file stays in the destination rather than among the run's
  // temporary files.
  jvmFile.setJVMSettings(destination, jvmFilePath, /*temp=*/false);
  jvmFile.write(jvmFilePath);
  // The written path is the action's only result line.
  printResultLine(jvmFilePath);
}
