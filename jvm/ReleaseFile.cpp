// Reading a JVM home's release file.
#include "jvm/ReleaseFile.h"

#include "base/TextFunctions.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/TrustedPath.h"

#include <sys/utsname.h>

namespace {
// A release file holds a few dozen short lines.
constexpr std::size_t kReleaseFileLimit = 64 * 1024;

// Drops blanks, then one pair of surrounding quotes: ` "17.0.9" ` becomes 17.0.9.
SString unquoted(SString value) {
  value.trim(BLANK_CHARS);
  if (value.length() >= 2 && value.startsWith("\"") && value.endsWith("\""))
    value = value.substring(1, value.length() - 2);
  return value;
}

// One name for the spellings of one machine.
SString canonicalArchitecture(const SString &name) {
  // uname reports x86_64 and aarch64; release files may use amd64, x86-64 or arm64.
  if (name == "amd64" || name == "x86-64")
    return "x86_64";
  if (name == "arm64")
    return "aarch64";
  return name;
}
} // namespace

ReleaseFile parseReleaseFile(std::string_view text) {
  ReleaseFile release;
  // The text was read, so found is true even when it holds neither key.
  release.found = true;
  bool haveVersion = false;
  bool haveArch = false;
  const SString all(text);
  SString::size_type position = 0;
  while (position < all.length()) {
    SString line;
    readLine(all, position, line);
    const SString::size_type equals = line.find('=');
    // Lines without "=", blank ones among them, are skipped.
    if (equals == SString::npos)
      continue;
    SString key = line.substring(0, equals);
    key.trim(BLANK_CHARS);
    // The flags keep the first occurrence; later duplicates are ignored.
    if (key == "JAVA_VERSION" && !haveVersion) {
      release.javaVersion = unquoted(line.substring(equals + 1));
      haveVersion = true;
    } else if (key == "OS_ARCH" && !haveArch) {
      release.osArch = unquoted(line.substring(equals + 1));
      haveArch = true;
    }
  }
  return release;
}

ReleaseFile readReleaseFile(const SString &home) {
  SString path = home;
  ensureTrailingSeparator(path);
  path += "release";
  // Trust is checked before anything is read; an untrusted file counts as not found.
  if (!isTrustedPath(path))
    return ReleaseFile();
  const std::string text = readSmallRegularFile(path, kReleaseFileLimit);
  // An empty file tells as little as a missing one.
  return text.empty() ? ReleaseFile() : parseReleaseFile(text);
}

bool isMachineArchitecture(const SString &osArch) {
  struct utsname names {};
  // When uname fails, no OS_ARCH counts as this machine.
  if (::uname(&names) != 0)
    return false;
  return canonicalArchitecture(unquoted(osArch)) == canonicalArchitecture(SString(names.machine));
}
