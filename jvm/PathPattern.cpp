// Pattern and home-relative path hints.
#include "jvm/PathPattern.h"

#include "jvm/JavaVersion.h"
#include "native/launcher/linux/AccountFiles.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/TrustedPath.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <glob.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
SString lastComponent(const SString &path) {
  const SString::size_type slash = path.rfind('/');
  return slash == SString::npos ? path : path.substring(slash + 1);
}

SString resolvedPath(const SString &path) {
  char resolved[PATH_MAX];
  return ::realpath(path.cStr(), resolved) ? SString(resolved) : SString();
}

bool hasJavaVersion(const PatternCandidate &candidate) {
  return candidate.release.found && isJavaVersion(candidate.release.javaVersion.view());
}

bool isLink(const PatternCandidate &candidate) {
  return candidate.resolved != candidate.path;
}

// True when a is tried before b.
bool triedBefore(const PatternCandidate &a, const PatternCandidate &b) {
  if (hasJavaVersion(a) != hasJavaVersion(b))
    return hasJavaVersion(a);
  if (hasJavaVersion(a)) {
    if (const int order =
            compareJavaVersions(a.release.javaVersion.view(), b.release.javaVersion.view());
        order != 0)
      return order > 0;
    if (a.machineArch != b.machineArch)
      return a.machineArch;
    if (isLink(a) != isLink(b))
      return !isLink(a);
  }
  return compareVersionedNames(lastComponent(a.path).view(), lastComponent(b.path).view()) > 0;
}

struct Glob {
  glob_t result{};
  ~Glob() { ::globfree(&result); }
};
} // namespace

bool isPathPattern(const SString &hint) {
  return (hint.startsWith("/") || hint.startsWith("~/")) &&
         hint.findFirstOf("*?[") != SString::npos;
}

SString userHomeDirectory() {
  const SString home = getEnvironment("HOME");
  if (!home.isEmpty())
    return home;
  return accountHome(::getuid());
}

SString expandHomeHint(const SString &hint) {
  if (!hint.startsWith("~/"))
    return hint;
  SString home = userHomeDirectory();
  if (home.isEmpty())
    return SString();
  if (!home.endsWith("/"))
    home += "/";
  return home + hint.substring(2);
}

void orderPatternCandidates(std::vector<PatternCandidate> &candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), triedBefore);
  std::set<std::string> seen;
  std::vector<PatternCandidate> kept;
  for (PatternCandidate &candidate : candidates) {
    const SString &identity = candidate.resolved.isEmpty() ? candidate.path : candidate.resolved;
    if (seen.insert(identity.str()).second)
      kept.push_back(std::move(candidate));
  }
  candidates = std::move(kept);
}

std::vector<PatternCandidate> findPatternCandidates(const SString &pattern) {
  std::vector<PatternCandidate> candidates;
  Glob found;
  // No GLOB_TILDE ("~/" is expanded before) and no GLOB_BRACE: the shell's plain pathname
  // expansion.
  if (::glob(pattern.cStr(), 0, nullptr, &found.result) != 0)
    return candidates;
  for (std::size_t i = 0; i < found.result.gl_pathc; ++i) {
    PatternCandidate candidate;
    candidate.path = SString(found.result.gl_pathv[i]);
    // A pattern ending in "/" matches directories alone, but names them with that "/".
    while (candidate.path.length() > 1 && candidate.path.endsWith("/"))
      candidate.path.erase(candidate.path.length() - 1);
    if (!isDirectory(candidate.path))
      continue;
    candidate.resolved = resolvedPath(candidate.path);
    // What is read and run is what the links lead to, so that is what must pass: the trust
    // rule looks at every directory above a path, and a link among them (a home reached
    // through /home -> /var/home, say) is no directory. One that cannot be resolved has
    // vanished or lies behind a broken link: nothing to trust.
    if (candidate.resolved.isEmpty())
      candidate.untrustedReason = candidate.path + " cannot be resolved";
    else
      candidate.trusted = isTrustedPath(candidate.resolved, &candidate.untrustedReason);
    if (candidate.trusted) {
      candidate.release = readReleaseFile(candidate.resolved);
      candidate.machineArch = isMachineArchitecture(candidate.release.osArch);
    }
    candidates.push_back(std::move(candidate));
  }
  orderPatternCandidates(candidates);
  return candidates;
}
