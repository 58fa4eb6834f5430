// JVMFile: one JVM description file, read from a tag file that it does not own; the
// resolver of "@" references to its values; the verification of a candidate JVM home against
// it, and its three searches by hints. JVMFile.cpp holds the values and the "@" references,
// JVMVerification.cpp the verification (verify, verifyAtJVMHome, runVerifyClass,
// checkVerifyOutput and the refusal report), JVMSearch.cpp the searches by hints.
#pragma once

#include "base/Deque.h"
#include "base/SString.h"
#include "jvm/JVMMatch.h"
#include "jvm/JVMSearchHost.h"
#include "jvm/ReleaseFile.h"
#include "jvm/SearchReport.h"
#include "jvm/StringPair.h"
#include "launchscript/MacroHandler.h"
#include "tagfile/TagFile.h"

#include <memory>
#include <set>
#include <string>

class JVMFile : public MacroHandler {
public:
  explicit JVMFile(TagFile &tagFile) : tagFile_(&tagFile) {}
  JVMFile(const JVMFile &) = delete;
  JVMFile &operator=(const JVMFile &) = delete;
  virtual ~JVMFile() = default;

  TagFile *getTagFile() const { return tagFile_; }
  // The name the tag file was read under: an entry name, or a path on disk.
  const SString &getName() const { return tagFile_->getFileName(); }
  // The first values of DESC and JVM_EXE; empty when absent.
  SString getDescription() const;
  SString getExe() const;
  // SEARCH_ALL read as a truth value, false when absent or no number.
  bool isSearchAll() const;

  // The value of the reference "@NAME@": the first value of NAME, empty when
  // the key is absent; the value of JVM_HOME loses one trailing backslash.
  SString expandMacro(const MacroReference &reference, char delimiter,
                      SString::size_type &after) override;
  // text with every "@" reference to this file's values expanded.
  SString expandMacros(const SString &text);

  // Runs the JVM at home on the verification class and compares what it reports with
  // JVM_PROPERTIES; a match when it passes, null otherwise (nothing is checked and nothing
  // logged when home or JVM_EXE is empty). JVM_HOME of the tag file becomes home, whatever
  // the outcome. A home with a control character is never run, like one whose program does
  // not exist. Raises LauncherException for errors of the command itself.
  std::unique_ptr<JVMMatch> verify(JVMSearchHost &host, const SString &home,
                                   const SString &classpath, const SString &className);
  // verify at the file's own JVM_HOME; null with a warning when the first JVM_PROPERTIES
  // value is empty.
  std::unique_ptr<JVMMatch> verifyAtJVMHome(JVMSearchHost &host, const SString &classpath,
                                            const SString &className);
  // Builds and runs the verification command for home and judges its output; what the JVM
  // reported is kept for the match.
  bool runVerifyClass(JVMSearchHost &host, const SString &home, const SString &classpath,
                      const SString &className);
  // True when output holds the magic line and the lines after it answer the expected
  // properties in order: equal, beginning with the text before a final "...", or a version
  // in the relation of a comparison. Lines
  // left over, or properties without a line, do not matter. Without the magic line an error
  // naming the last line read is logged. When it fails and refusal is given, that says why:
  // the first line printed, or the first property that did not match.
  static bool checkVerifyOutput(const SString &output, const StringPairPtrDeque &expected,
                                SString *refusal = nullptr);

  // True when the program JVM_EXE below home (an absolute path) passes the trust rule. One
  // that is not there (nothing of its name, not even a link) is refused as verify refuses it,
  // since it could be put in place between this check and the run. Otherwise logs the warning
  // "Skipping JVM candidate not owned by a trusted user: PROGRAM", records the refusal with
  // its reason and returns false.
  bool isTrustedCandidate(const SString &home);

  // Where verify records the candidates it refuses; none when null.
  void setSearchReport(SearchReport *report) { report_ = report; }

  // The hint searches of this file, each a match or null: the directories in the
  // environment variables that PLATFORM_HINT names; the directories of PATH_HINT (relative
  // ones below the original launcher's directory, their matches marked temporary; "~/..."
  // below the user's home; patterns by the directories they match, run as the homes their
  // links lead to, newest first, see
  // searchPathPattern); and the entries of PATH turned into homes by cutting the directory
  // part of JVM_EXE as whole directories, then following the executable's links to the home
  // at their end. Each begins by refusing, with a warning, a file without JVM_PROPERTIES.
  // A candidate that the place of the launcher, the current directory or the user's home
  // chose (a relative hint, a relative PATH entry, taken against the current directory, a
  // "~/" hint) must pass isTrustedCandidate before it runs.
  std::unique_ptr<JVMMatch> searchPlatformHints(JVMSearchHost &host, const SString &classpath,
                                                const SString &className);
  std::unique_ptr<JVMMatch> searchPathHints(JVMSearchHost &host, const SString &classpath,
                                            const SString &className);
  std::unique_ptr<JVMMatch> searchPlatformPath(JVMSearchHost &host, const SString &classpath,
                                               const SString &className);

  // The entries of JVM_PROPERTIES that can be checked, in order; the others are left out, with
  // a warning each when warn is set.
  void readExpectedProperties(StringPairPtrDeque &expected, bool warn) const;

  // The entry of expected that no JVM of the release file's JAVA_VERSION could answer (by its
  // feature release); null when the release file was not found or rules nothing out.
  static const StringPair *releaseRulesOut(const ReleaseFile &release,
                                           const StringPairPtrDeque &expected);

private:
  // A hint "~/..." without a pattern: the directory below the user's home, verified. A
  // pattern (below "/" or "~/"): its candidates in their order (see findPatternCandidates),
  // each tried unless its resolved directory is in tried (then added there): an untrusted one
  // is refused, one that its release file rules out is refused without a start, the others
  // are verified. Null without a match, also when the user's home is not known.
  std::unique_ptr<JVMMatch> searchPatternOrHomeHint(JVMSearchHost &host, const SString &hint,
                                                    std::set<std::string> &tried,
                                                    const SString &classpath,
                                                    const SString &className);
  // What the last verification that passed reported.
  ReportedProperties reported_;
  // The warning and false for a file without JVM_PROPERTIES.
  bool hasProperties() const;
  void refuse(const SString &home, const SString &reason);
  // Logs and records that home has no program at path.
  void refuseMissingExecutable(const SString &home, const SString &path);
  void setReportSource(const SString &source);

  TagFile *tagFile_;
  SearchReport *report_ = nullptr;
};

using JVMFilePtrDeque = PtrDeque<JVMFile>;
