// The PATH_HINT values that name several homes or the user's own: a pattern such as
// "/usr/lib/jvm/*" or "~/.sdkman/candidates/java/*" and a hint beginning with "~/"; the
// homes a pattern matches, in the order in which they are tried.
#pragma once

#include "base/SString.h"
#include "jvm/ReleaseFile.h"

#include <vector>

// True when hint begins with "/" or "~/" and holds "*", "?" or "[".
bool isPathPattern(const SString &hint);

// The user's home directory: HOME, else the home field of the user's line in /etc/passwd
// (read directly, no name service); empty when neither tells.
SString userHomeDirectory();

// hint with a leading "~/" replaced by the user's home and "/"; other hints unchanged.
// Empty when the hint begins with "~/" and the home cannot be told.
SString expandHomeHint(const SString &hint);

// A directory that a pattern matched.
struct PatternCandidate {
  // As matched, and with every link resolved (empty when it cannot be resolved).
  SString path;
  SString resolved;
  // False when another user could have planted or swapped it: nothing of it is read.
  bool trusted = false;
  // Why it is not trusted, in English; empty for a trusted one.
  SString untrustedReason;
  // Its release file; not found for an untrusted candidate.
  ReleaseFile release;
  // Whether release.osArch names this machine.
  bool machineArch = false;
};

// Orders candidates newest first: those whose release file names a JAVA_VERSION by that
// version (ties: the machine's OS_ARCH first, then a directory before a link to one, then
// by name), then the others by name; paths compare version-aware, highest first (jdk-11
// before jdk-9). Of candidates that resolve to the same directory only the first stays.
void orderPatternCandidates(std::vector<PatternCandidate> &candidates);

// The directories (links to directories included) that pattern matches as the shell's
// pathname expansion would (no braces; "*" and "?" do not match a leading "."), trust-checked,
// with their release files, ordered by orderPatternCandidates. None when nothing matches.
std::vector<PatternCandidate> findPatternCandidates(const SString &pattern);
