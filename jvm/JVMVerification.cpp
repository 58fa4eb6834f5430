// The verification of a candidate JVM home: run its Java executable on the verification
// class and compare the properties it reports with those the JVM file asks for.
#include "jvm/JVMFile.h"

#include "base/Log.h"
#include "base/TextFunctions.h"
#include "jvm/JVMTexts.h"
#include "jvm/PropertyCondition.h"
#include "jvm/VerificationCache.h"
#include "launchscript/LaunchScript.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/TrustedPath.h"

#include <algorithm>
#include <sys/stat.h>

namespace jt = jvmtext;

namespace {
// A JVM answers the verification in a few lines; one that writes without end must not fill
// the memory before its time is up.
constexpr std::size_t kVerifyOutputLimit = std::size_t{1} << 20;
// The progress steps of one candidate: refused before its JVM runs, and verified by a run.
constexpr int kStepsOfRefusedCandidate = 2;
constexpr int kStepsOfVerifiedCandidate = 6;

// A control character in a directory name has no business in a JVM's home, and would cut
// the command line or the log.
bool hasControlCharacter(const SString &text) {
  for (const char c : text.view())
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
      return true;
  return false;
}

// The SET_ENV_FOR_WIZARD settings of a JVM file, one per line: part of what a verification
// run is given.
SString wizardEnvironment(const TagFile &tagFile) {
  SString settings;
  if (const StringDeque *values = tagFile.findValues(jvmtext::kSetEnvForWizardKey))
    for (const SString &value : *values)
      settings += value + "\n";
  return settings;
}

// The lines after the magic line, each with the name of the property it answers.
ReportedProperties reportedValues(const SString &output, const StringPairPtrDeque &expected) {
  ReportedProperties reported;
  SString::size_type position = 0;
  SString line;
  while (position < output.length() && line != jvmtext::kMagicLine) {
    line = SString();
    readLine(output, position, line);
  }
  for (const StringPair &property : expected) {
    if (position >= output.length())
      break;
    line = SString();
    readLine(output, position, line);
    // A range asks for one property twice; it is reported once.
    const bool known = std::any_of(reported.begin(), reported.end(),
                                   [&](const auto &entry) { return entry.first == property.name; });
    if (!known)
      reported.emplace_back(property.name, line);
  }
  return reported;
}
} // namespace

std::unique_ptr<JVMMatch> JVMFile::verify(JVMSearchHost &host, const SString &home,
                                          const SString &classpath, const SString &className) {
  const SString exe = getExe();
  if (exe.isEmpty() || home.isEmpty())
    return nullptr;
  StatusScope scope;
  showSearchStatus(SEARCH_VERIFYING, getDescription());
  SString fullPath = home;
  ensureTrailingSeparator(fullPath);
  fullPath += exe;
  log(jt::kVerifyingAt + fullPath + jt::kForJVM + getDescription());
  if (hasControlCharacter(home)) {
    log(jt::kUnsafeCandidate + home, LOG_WARNING);
    refuse(home, jt::kRefusedUnsafe);
    stepProgress(kStepsOfRefusedCandidate);
    return nullptr;
  }
  if (!pathExists(fullPath)) {
    refuseMissingExecutable(home, fullPath);
    return nullptr;
  }
  if (!runVerifyClass(host, home, classpath, className))
    return nullptr;
  log(jt::kFoundMatching + home);
  auto match = std::make_unique<JVMMatch>(home, tagFile_);
  match->setProperties(std::move(reported_));
  return match;
}

std::unique_ptr<JVMMatch> JVMFile::verifyAtJVMHome(JVMSearchHost &host, const SString &classpath,
                                                   const SString &className) {
  if (!hasProperties())
    return nullptr;
  return verify(host, tagFile_->getValue(jt::kJvmHomeKey), classpath, className);
}

bool JVMFile::isTrustedCandidate(const SString &home) {
  SString program = home;
  ensureTrailingSeparator(program);
  program += getExe();
  // What is not there when it is checked could be there when it runs, put in place by whoever
  // may write where it would lie; and a link that leads nowhere yet is no less another user's.
  struct stat status {};
  if (::lstat(program.cStr(), &status) != 0) {
    refuseMissingExecutable(home, program);
    return false;
  }
  SString reason;
  if (isTrustedPath(program, &reason))
    return true;
  log(jt::kUntrustedCandidate + program, LOG_WARNING);
  refuse(home, jt::kRefusedUntrusted + reason);
  stepProgress(2);
  return false;
}

bool JVMFile::hasProperties() const {
  if (!tagFile_->getValue(jt::kJvmPropertiesKey).isEmpty())
    return true;
  log(jt::kUnableToVerify + getName() + jt::kNoProperties, LOG_WARNING);
  return false;
}

bool JVMFile::runVerifyClass(JVMSearchHost &host, const SString &home, const SString &classpath,
                             const SString &className) {
  tagFile_->setValue(jt::kJvmHomeKey, home);
  // The home and a quoted class path are paths the launcher inserts: literals, which neither
  // the macro passes nor the shell read.
  LaunchScript script(SString(), /*captureOutput=*/true, /*fromTagFile=*/false);
  SString homePath = home;
  if (!homePath.endsWith("/"))
    homePath += "/";
  SString command = "\"" + script.insertLiteral(homePath) + "@JVM_EXE@\" %CP%(";
  if (classpath.length() >= 2 && classpath.startsWith("\"") && classpath.endsWith("\""))
    command +=
        "\"\"\"" + script.insertLiteral(classpath.substring(1, classpath.length() - 2)) + "\"\"\"";
  else
    command += classpath;
  command += ") " + className;

  StringPairPtrDeque expected;
  readExpectedProperties(expected, /*warn=*/true);
  for (const StringPair &property : expected)
    command += " " + property.name;

  // A JVM that waits for input or never ends must not hold the search.
  script.setCommand(command);
  script.setInputFromNull(true);
  script.setTimeout(host.getVerifyTimeoutSeconds());
  script.setCaptureLimit(kVerifyOutputLimit);
  const SString commandLine = script.prepareCommand(host, *tagFile_, nullptr);
  // The same java asked the same question in the same environment answers the same: it is
  // started once per run, however many JVM files and hints lead to it.
  const std::string key =
      VerificationCache::keyFor(homePath + getExe(), commandLine,
                                tagFile_->getValue(jt::kJvmHomeKey), wizardEnvironment(*tagFile_));
  VerificationCache &cache = runVerificationCache();
  VerificationAnswer answer;
  if (const VerificationAnswer *known = key.empty() ? nullptr : cache.find(key)) {
    log(jt::kRemembered + commandLine);
    answer = *known;
  } else {
    script.runCommandLine(host, *tagFile_, commandLine, /*forceConsole=*/false);
    answer = {script.getCapturedOutput(), script.timedOut()};
    if (!key.empty())
      cache.remember(key, answer);
  }
  bool passed = false;
  SString refusal;
  if (answer.timedOut) {
    const SString seconds = formatLong(host.getVerifyTimeoutSeconds());
    log(jt::kTimedOut + home + jt::kTimedOutAfter + seconds + jt::kTimedOutEnd, LOG_WARNING);
    refusal = jt::kRefusedTimedOut + seconds + jt::kRefusedSeconds;
  } else {
    passed = checkVerifyOutput(answer.output, expected, &refusal);
  }
  if (passed)
    reported_ = reportedValues(answer.output, expected);
  else
    refuse(home, refusal);
  stepProgress(kStepsOfVerifiedCandidate);
  return passed;
}

void JVMFile::readExpectedProperties(StringPairPtrDeque &expected, bool warn) const {
  const StringDeque *entries = tagFile_->findValues(jt::kJvmPropertiesKey);
  if (!entries)
    return;
  for (const SString &entry : *entries) {
    auto pair = std::make_unique<StringPair>();
    if (parsePropertyEntry(entry, *pair) != EntryParse::Ok) {
      if (warn)
        log(jt::kInvalidProperty + entry + jt::kInvalidPropertyIn + getName(), LOG_WARNING);
      continue;
    }
    expected.add(std::move(pair));
  }
}

void JVMFile::refuseMissingExecutable(const SString &home, const SString &path) {
  log(path + jt::kDoesNotExist);
  refuse(home, jt::kRefusedNoExecutable + getExe());
  stepProgress(kStepsOfRefusedCandidate);
}

void JVMFile::refuse(const SString &home, const SString &reason) {
  if (report_)
    report_->refused(home, getDescription(), reason);
}

void JVMFile::setReportSource(const SString &source) {
  if (report_)
    report_->setSource(source);
}

bool JVMFile::checkVerifyOutput(const SString &output, const StringPairPtrDeque &expected,
                                SString *refusal) {
  SString::size_type position = 0;
  SString line;
  SString firstLine;
  bool magic = false;
  for (bool first = true; !magic && position < output.length(); first = false) {
    line = SString();
    readLine(output, position, line);
    if (first)
      firstLine = line;
    magic = line == jt::kMagicLine;
  }
  if (!magic) {
    log(jt::kInvalidMagic + line + "\n", LOG_ERROR);
    if (refusal)
      *refusal = output.isEmpty() ? SString(jt::kRefusedNoOutput) : jt::kRefusedNoMagic + firstLine;
    return false;
  }
  // The n-th line after the magic line answers the n-th property.
  for (const StringPair &property : expected) {
    if (position >= output.length())
      break;
    line = SString();
    readLine(output, position, line);
    if (!answersProperty(property, line)) {
      if (refusal)
        *refusal =
            property.name + jt::kRefusedIs + line + jt::kRefusedWanted +
            (property.relation == Relation::Equal ? SString()
                                                  : SString(relationText(property.relation))) +
            property.value;
      return false;
    }
  }
  return true;
}
