// VerificationCache: the answers of the JVMs verified during this run.
#include "jvm/VerificationCache.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

std::string VerificationCache::keyFor(const SString &executable, const SString &command,
                                      const SString &javaHome, const SString &environment) {
  // Holds the canonical path; realpath fails when the executable or a directory on its way is
  // missing.
  char resolved[PATH_MAX];
  struct stat status {};
  if (!::realpath(executable.cStr(), resolved) || ::stat(resolved, &status) != 0)
    return std::string();
  // A replaced or rewritten program has another identity, so it is asked again.
  std::string key = resolved;
  // A path holds no NUL byte, so the NUL marks exactly where the resolved path ends.
  key += '\0';
  // Each number ends with ':', so device 12 and inode 3 give "12:3:" and can never read as device
  // 1 and inode 23.
  for (const unsigned long long number : {static_cast<unsigned long long>(status.st_dev),
                                          static_cast<unsigned long long>(status.st_ino),
                                          static_cast<unsigned long long>(status.st_size),
                                          static_cast<unsigned long long>(status.st_mtim.tv_sec),
                                          static_cast<unsigned long long>(status.st_mtim.tv_nsec)})
    key += std::to_string(number) + ':';
  key += '\0';
  key += command.str();
  key += '\0';
  key += javaHome.str();
  key += '\0';
  key += environment.str();
  return key;
}

const VerificationAnswer *VerificationCache::find(const std::string &key) const {
  const auto found = answers_.find(key);
  // The pointer stays valid until clear(); a later remember under the same key changes the answer
  // it points to.
  return found == answers_.end() ? nullptr : &found->second;
}

void VerificationCache::remember(const std::string &key, VerificationAnswer answer) {
  // A second answer under the same key replaces the first.
  answers_[key] = std::move(answer);
}

VerificationCache &runVerificationCache() {
  // Built on the first call and shared by every later caller.
  static VerificationCache cache;
  return cache;
}
