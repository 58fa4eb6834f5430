// The JVM searches: the user's Java home, the hints of each JVM file, and the whole disk.
#include "jvm/JVMFiles.h"

#include "base/Log.h"
#include "base/TextFunctions.h"
#include "jvm/JVMTexts.h"
#include "jvm/JavaVersion.h"
#include "jvm/PathPattern.h"
#include "jvm/PropertyCondition.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"

#include <climits>
#include <cstdlib>
#include <set>

namespace jt = jvmtext;

namespace {
// The home of the JVM whose executable home/exe is, once every link on the way is resolved:
// /usr/bin/java leads through /etc/alternatives/java to /usr/lib/jvm/java-17/bin/java, whose
// home is /usr/lib/jvm/java-17. home itself, as written, when that is the same directory,
// when the executable cannot be resolved, or when the resolved path does not end with "/"
// and exe.
SString realHome(const SString &home, const SString &exe) {
  SString program = home;
  ensureTrailingSeparator(program);
  program += exe;
  char resolved[PATH_MAX];
  if (exe.isEmpty() || !::realpath(program.cStr(), resolved))
    return home;
  const SString path(resolved);
  const SString ending = "/" + exe;
  if (path.length() <= ending.length() || !path.endsWith(ending.view()))
    return home;
  const SString target = path.substring(0, path.length() - ending.length());
  return ::realpath(home.cStr(), resolved) && target == resolved ? home : target;
}

// Keeps the host for the callbacks of one search and gives every JVM file the search's
// report; the state before comes back afterwards.
class SearchScope {
public:
  SearchScope(JVMSearchHost *&slot, JVMSearchHost &host, JVMFilePtrDeque &jvmFiles,
              SearchReport &report)
      : slot_(slot), previous_(slot), jvmFiles_(jvmFiles) {
    slot_ = &host;
    for (JVMFile &jvmFile : jvmFiles_)
      jvmFile.setSearchReport(&report);
  }
  SearchScope(const SearchScope &) = delete;
  SearchScope &operator=(const SearchScope &) = delete;
  ~SearchScope() {
    slot_ = previous_;
    if (!previous_)
      for (JVMFile &jvmFile : jvmFiles_)
        jvmFile.setSearchReport(nullptr);
  }

private:
  JVMSearchHost *&slot_;
  JVMSearchHost *previous_;
  JVMFilePtrDeque &jvmFiles_;
};
} // namespace

std::unique_ptr<JVMMatch> JVMFile::searchPlatformHints(JVMSearchHost &host,
                                                       const SString &classpath,
                                                       const SString &className) {
  if (!hasProperties())
    return nullptr;
  log(jt::kSearchingFor + getDescription() + jt::kUsingPlatformHints);
  std::unique_ptr<JVMMatch> match;
  if (const StringDeque *hints = tagFile_->findValues(jt::kPlatformHintKey)) {
    for (const SString &hint : *hints) {
      StringDeque parts;
      getEnvironmentList(parts, hint);
      for (const SString &part : parts) {
        if (match)
          return match;
        if (part.isEmpty())
          continue;
        log(jt::kCheckingJVMAt + part + jt::kFromPlatformHint + hint);
        setReportSource(jt::kSourcePlatformHint + hint);
        match = verify(host, part, classpath, className);
      }
      if (match)
        return match;
    }
  }
  return match;
}

std::unique_ptr<JVMMatch> JVMFile::searchPathHints(JVMSearchHost &host, const SString &classpath,
                                                   const SString &className) {
  if (!hasProperties())
    return nullptr;
  log(jt::kSearchingFor + getDescription() + jt::kUsingPathHints);
  const StringDeque *hints = tagFile_->findValues(jt::kPathHintKey);
  if (!hints)
    return nullptr;
  // Homes that patterns gave, by resolved path: each is tried once, under its first name.
  std::set<std::string> triedByPatterns;
  for (const SString &hint : *hints) {
    if (isPathPattern(hint) || hint.startsWith("~/")) {
      setReportSource(jt::kSourcePathHint + hint);
      if (std::unique_ptr<JVMMatch> match =
              searchPatternOrHomeHint(host, hint, triedByPatterns, classpath, className))
        return match;
      continue;
    }
    setReportSource(jt::kSourcePathHint + hint);
    if (!hint.startsWith("/")) {
      // Relative to the directory of the launcher the user started; such a JVM goes with the
      // media, and the saved JVM file says so. Anyone who can write where the launcher lies
      // could have put it there, so it runs only when no other user could have.
      SString candidate = host.getOriginalLauncherDir();
      ensureTrailingSeparator(candidate);
      candidate = absolutePath(candidate + hint);
      if (!isTrustedCandidate(candidate))
        continue;
      std::unique_ptr<JVMMatch> match = verify(host, candidate, classpath, className);
      if (match) {
        match->setJVMTemp(true);
        return match;
      }
      continue;
    }
    StringDeque roots;
    getSearchRoots(roots);
    for (SString candidate : roots) {
      ensureTrailingSeparator(candidate);
      candidate += hint.substring(1);
      if (candidate.isEmpty())
        continue;
      log(jt::kCheckingPathHint + candidate);
      if (std::unique_ptr<JVMMatch> match = verify(host, candidate, classpath, className))
        return match;
    }
  }
  return nullptr;
}

std::unique_ptr<JVMMatch> JVMFile::searchPatternOrHomeHint(JVMSearchHost &host, const SString &hint,
                                                           std::set<std::string> &tried,
                                                           const SString &classpath,
                                                           const SString &className) {
  const SString pattern = expandHomeHint(hint);
  if (pattern.isEmpty()) {
    log(jt::kPathHintExpands + hint + jt::kNoUserHome);
    return nullptr;
  }
  if (!isPathPattern(hint)) {
    log(jt::kCheckingPathHint + pattern);
    // The home is the user's choice of place, not the product's, and may be open to others:
    // like what a pattern finds there, a JVM there runs only when no other user put it there.
    if (!isTrustedCandidate(pattern))
      return nullptr;
    return verify(host, pattern, classpath, className);
  }
  if (pattern != hint)
    log(jt::kPathHintExpands + hint + jt::kExpandsTo + pattern);
  const std::vector<PatternCandidate> candidates = findPatternCandidates(pattern);
  if (candidates.empty())
    log(jt::kPathHintExpands + hint + jt::kMatchedNothing);
  StringPairPtrDeque expected;
  readExpectedProperties(expected, /*warn=*/false);
  for (const PatternCandidate &candidate : candidates) {
    const SString &identity = candidate.resolved.isEmpty() ? candidate.path : candidate.resolved;
    if (!tried.insert(identity.str()).second)
      continue;
    log(jt::kCheckingJVMAt + candidate.path + jt::kMatchedBy + hint);
    // Anyone may have made a directory that a pattern matches: nothing of it is read or run
    // unless only trusted users could have put it there.
    if (!candidate.trusted) {
      log(jt::kUntrustedCandidate + candidate.path, LOG_WARNING);
      refuse(candidate.path, jt::kRefusedUntrusted + candidate.untrustedReason);
      continue;
    }
    if (!isTrustedCandidate(candidate.resolved))
      continue;
    if (const StringPair *unanswerable = releaseRulesOut(candidate.release, expected)) {
      const SString condition =
          unanswerable->name + relationText(unanswerable->relation) + unanswerable->value;
      log(jt::kSkippingByRelease + candidate.path + jt::kReleaseSays +
          candidate.release.javaVersion + jt::kCannotAnswer + condition);
      refuse(candidate.path,
             jt::kRefusedRelease + candidate.release.javaVersion + jt::kCannotAnswer + condition);
      stepProgress(2);
      continue;
    }
    // What was checked is what runs: the match itself may be a link in a directory others
    // may write, which its owner could turn elsewhere before the verification or the launch.
    if (std::unique_ptr<JVMMatch> match = verify(host, candidate.resolved, classpath, className))
      return match;
  }
  return nullptr;
}

const StringPair *JVMFile::releaseRulesOut(const ReleaseFile &release,
                                           const StringPairPtrDeque &expected) {
  if (!release.found)
    return nullptr;
  const long feature = javaFeatureNumber(release.javaVersion.view());
  for (const StringPair &property : expected)
    if (!featureCanAnswer(property, feature))
      return &property;
  return nullptr;
}

std::unique_ptr<JVMMatch> JVMFile::searchPlatformPath(JVMSearchHost &host, const SString &classpath,
                                                      const SString &className) {
  if (!hasProperties())
    return nullptr;
  log(jt::kSearchingFor + getDescription() + jt::kUsingPlatformPath);
  StringDeque entries;
  getPathList(entries);
  setReportSource(jt::kSourcePath);
  // A PATH entry holds the executable, so the directory part of JVM_EXE is cut off it:
  // /opt/java/jre/bin gives /opt/java for jre/bin/java.
  const SString exe = getExe();
  const SString::size_type slash = exe.rfind('/');
  const SString directoryPart = slash == SString::npos ? SString() : exe.substring(0, slash + 1);
  for (const SString &entry : entries) {
    SString candidate = entry;
    if (!directoryPart.isEmpty()) {
      ensureTrailingSeparator(candidate);
      // Only whole directories are cut: /usr/local/sbin/ does not end with the directory bin/.
      if (candidate == directoryPart || candidate.endsWith(("/" + directoryPart).view()))
        candidate.erase(candidate.length() - directoryPart.length());
    }
    if (entry.isEmpty())
      continue;
    // A relative entry means the current directory, wherever the verification runs; and
    // what lies there is run only when no other user could have put it there.
    const bool relative = !entry.startsWith("/");
    if (relative)
      candidate = absolutePath(candidate);
    // A java reached through links (/usr/bin/java, /etc/alternatives/java) belongs to the
    // home at the end of them, which is what the wizard's JAVA_HOME must name.
    const SString linkedHome = candidate.isEmpty() ? candidate : realHome(candidate, exe);
    const bool throughLinks = linkedHome != candidate;
    log(jt::kCheckingJVMAt + linkedHome + jt::kFromPlatformPath + entry +
        (throughLinks ? SString(jt::kThroughLinks) : SString()));
    if (relative && !isTrustedCandidate(candidate))
      continue;
    candidate = linkedHome;
    if (std::unique_ptr<JVMMatch> match = verify(host, candidate, classpath, className))
      return match;
  }
  return nullptr;
}

void JVMFiles::prepareVerifyClass(JVMSearchHost &host) {
  if (!verifyClasspath_.isEmpty() || !verifyClassName_.isEmpty())
    return;
  const SString archive = host.extractVerifyArchive();
  if (archive.isEmpty())
    return;
  verifyClasspath_ = "\"" + archive + "\"";
  verifyClassName_ = jt::kVerifyClassName;
}

void JVMFiles::getVerifyClass(JVMSearchHost &host, SString &classpath, SString &className) {
  prepareVerifyClass(host);
  classpath = verifyClasspath_;
  className = verifyClassName_;
}

void JVMFiles::findJVM(JVMSearchHost &host, JVMMatchPtrDeque &matches) {
  report_.clear();
  const SearchScope scope(host_, host, jvmFiles_, report_);
  foundMatch_.reset();
  prepareVerifyClass(host);
  const SString userHome = host.getUserJavaHome();
  if (!userHome.isEmpty()) {
    report_.setSource(jt::kSourceUserHome);
    log(jt::kCheckingUserHome + userHome);
    const std::size_t refusalsBefore = report_.count();
    for (JVMFile &jvmFile : jvmFiles_) {
      if (foundMatch_)
        break;
      foundMatch_ = jvmFile.verify(host, userHome, verifyClasspath_, verifyClassName_);
    }
    // The user named this home on purpose: falling back to others without a word would
    // hide why it was passed over.
    if (!foundMatch_) {
      SString reasons = report_.reasonsFrom(refusalsBefore);
      if (reasons.isEmpty())
        reasons = jt::kUserHomeNoJVMFile;
      const SString text = jt::kUserHomeNotAccepted + escapeControlBytes(userHome) +
                           jt::kUserHomeNotAcceptedBecause + reasons;
      log(text, LOG_WARNING);
      // Only a search that shows its status says it.
      if (isConsoleOutputEnabled()) {
        endProgressLine();
        printLine(text);
      }
    }
  }
  bool searchAll = false;
  if (!foundMatch_) {
    log(jt::kInitiatingHints);
    for (JVMFile &jvmFile : jvmFiles_) {
      if (foundMatch_ || searchAll)
        break;
      searchAll = jvmFile.isSearchAll();
      StatusScope status;
      showSearchStatus(SEARCH_NAMED_PLACE, jvmFile.getDescription());
      foundMatch_ = jvmFile.searchPlatformHints(host, verifyClasspath_, verifyClassName_);
      if (!foundMatch_)
        foundMatch_ = jvmFile.searchPathHints(host, verifyClasspath_, verifyClassName_);
      if (!foundMatch_)
        foundMatch_ = jvmFile.searchPlatformPath(host, verifyClasspath_, verifyClassName_);
    }
  }
  if (!foundMatch_ && searchAll) {
    stopAtFirst_ = true;
    exhaustiveSearch(host, matches);
  }
  if (foundMatch_)
    matches.add(std::move(foundMatch_));
  else
    log(report_.describe());
}

void JVMFiles::searchAll(JVMSearchHost &host, JVMMatchPtrDeque &matches, bool stopAtFirst) {
  report_.clear();
  const SearchScope scope(host_, host, jvmFiles_, report_);
  foundMatch_.reset();
  prepareVerifyClass(host);
  stopAtFirst_ = stopAtFirst;
  const int before = matches.count();
  exhaustiveSearch(host, matches);
  if (matches.count() == before && !foundMatch_)
    log(report_.describe());
}

void JVMFiles::exhaustiveSearch(JVMSearchHost &host, JVMMatchPtrDeque &matches) {
  const SearchScope scope(host_, host, jvmFiles_, report_);
  report_.setSource(jt::kSourceDiskSearch);
  unverifiedMatches_.clear();
  StringDeque names;
  for (const JVMFile &jvmFile : jvmFiles_) {
    const SString exe = jvmFile.getExe();
    bool known = exe.isEmpty();
    for (const SString &name : names)
      known = known || name == exe;
    if (!known)
      names.add(exe);
  }
  StatusScope status;
  showSearchStatus(SEARCH_DISKS, SString());
  log(jt::kBeginningExhaustive);
  searchFileSystem(names, *this, host.getTempRoot());
  if (foundMatch_)
    return;
  log(jt::kProcessingUnverified);
  for (const UnverifiedJVMMatch &candidates : unverifiedMatches_) {
    for (const SString &home : candidates.getHomes()) {
      std::unique_ptr<JVMMatch> match = verifyFoundCandidate(*candidates.getJVMFile(), home);
      if (!match)
        continue;
      matches.add(std::move(match));
      if (stopAtFirst_)
        return;
    }
  }
}

bool JVMFiles::fileFound(const SString &path) {
  bool first = true;
  for (JVMFile &jvmFile : jvmFiles_) {
    if (foundMatch_)
      break;
    const SString exe = jvmFile.getExe();
    if (!exe.isEmpty() && path.length() > exe.length() && path.endsWith(exe.view())) {
      // A link (/usr/bin/java) stands for the home it leads to, so that every real home is
      // listed once.
      const SString home = realHome(path.substring(0, path.length() - exe.length() - 1), exe);
      // The most preferred JVM file's candidates are verified at once when one JVM is
      // wanted, so that the walk can end at the first that passes.
      if (first && stopAtFirst_)
        foundMatch_ = verifyFoundCandidate(jvmFile, home);
      else
        addUnverifiedMatch(&jvmFile, home);
    }
    first = false;
  }
  return foundMatch_ != nullptr;
}

void JVMFiles::addUnverifiedMatch(JVMFile *jvmFile, const SString &home) {
  for (UnverifiedJVMMatch &candidates : unverifiedMatches_) {
    if (candidates.getJVMFile() == jvmFile) {
      candidates.addHome(home);
      return;
    }
  }
  auto candidates = std::make_unique<UnverifiedJVMMatch>(jvmFile);
  candidates->addHome(home);
  unverifiedMatches_.add(std::move(candidates));
}

std::unique_ptr<JVMMatch> JVMFiles::verifyFoundCandidate(JVMFile &jvmFile, const SString &home) {
  // The walk runs whatever it finds anywhere on the disk: only a program that no untrusted
  // user could have put in place is run.
  if (!jvmFile.isTrustedCandidate(home))
    return nullptr;
  return jvmFile.verify(*host_, home, verifyClasspath_, verifyClassName_);
}
