// The "release" file at the top of a JDK or JRE home: the Java version and the machine it
// was built for, read before the JVM is started.
#pragma once

#include "base/SString.h"

#include <string_view>

struct ReleaseFile {
  // False when the home has no release file that could be read.
  bool found = false;
  // JAVA_VERSION and OS_ARCH without their quotes; empty when absent.
  SString javaVersion;
  SString osArch;
};

// The values of a release file's text: lines KEY=value or KEY="value"; the first occurrence
// of a key counts.
ReleaseFile parseReleaseFile(std::string_view text);

// Reads home/release like a side file: only a regular file that passes the trust rule, and
// no more than its first 64 KiB. Not found otherwise, or when the file is empty.
ReleaseFile readReleaseFile(const SString &home);

// True when an OS_ARCH value names the machine this launcher runs on (x86_64 and amd64 are
// one machine, so are aarch64 and arm64).
bool isMachineArchitecture(const SString &osArch);
