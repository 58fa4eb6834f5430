// Pattern and home-relative path hints.
#include "jvm/PathPattern.h"

#include "base/Handles.h"
#include "jvm/JavaVersion.h"
#include "native/launcher/linux/AccountFiles.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/TrustedPath.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fnmatch.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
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
  // Whole paths, so that a pattern such as /opt/*/jre orders by the part that differs.
  return compareVersionedNames(a.path.view(), b.path.view()) > 0;
}

bool hasMagic(std::string_view component) {
  return component.find_first_of("*?[") != std::string_view::npos;
}

// The names in directory that component matches, sorted; "*" and "?" do not match a leading
// ".", and "." and ".." are never matched.
std::vector<std::string> matchingNames(const std::string &directory, const std::string &component) {
  std::vector<std::string> names;
  const UniqueDir dir(::opendir(directory.c_str()));
  if (!dir)
    return names;
  while (const struct dirent *entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    if (::fnmatch(component.c_str(), entry->d_name, FNM_PERIOD) == 0)
      names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The paths that an absolute pattern matches, component by component, in the shell's order.
// glob(3) would do the same, but in a static program it brings the name-service code along
// for its tilde option, which the launcher must never use.
std::vector<std::string> expandPattern(std::string_view pattern) {
  std::vector<std::string> paths = {""};
  while (!pattern.empty()) {
    pattern.remove_prefix(1); // the "/" before the component
    const std::size_t slash = pattern.find('/');
    const std::string component(pattern.substr(0, slash));
    pattern.remove_prefix(slash == std::string_view::npos ? pattern.size() : slash);
    std::vector<std::string> next;
    for (const std::string &path : paths) {
      if (!hasMagic(component)) {
        next.push_back(path + "/" + component);
        continue;
      }
      for (const std::string &name : matchingNames(path.empty() ? "/" : path, component))
        next.push_back(path + "/" + name);
    }
    paths = std::move(next);
  }
  return paths;
}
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
  for (const std::string &match : expandPattern(pattern.view())) {
    PatternCandidate candidate;
    candidate.path = SString(std::string_view(match));
    // A pattern ending in "/" matches directories alone, and names them without that "/".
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
