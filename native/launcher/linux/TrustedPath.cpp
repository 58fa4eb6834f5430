// The trust rule: owners and write permissions of a path and of every directory above it,
// with the private groups read straight from the account files (the launcher is static and
// must not load name-service modules).
#include "native/launcher/linux/TrustedPath.h"

#include "base/TextFunctions.h"
#include "native/launcher/linux/AccountFiles.h"
#include "native/launcher/linux/FileSystem.h"
#include "native/launcher/linux/PlatformTexts.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pt = platformtext;

namespace {

bool isTrustedOwner(const struct stat &status) {
  return status.st_uid == 0 || status.st_uid == ::geteuid();
}

// True when the group of status may write as if it were its owner.
bool isOwnersPrivateGroup(const struct stat &status) {
  return isPrivateGroup(status.st_uid, status.st_gid, passwdText(), groupText());
}

bool refuse(SString *reason, const SString &text) {
  if (reason)
    *reason = text;
  return false;
}

// Checks the owner and the write bits of one entry; sticky lets a directory that others may
// write pass (only the owner of an entry may then rename or remove it).
bool isTrustedEntry(const SString &path, const struct stat &status, bool stickyAllowed,
                    SString *reason) {
  if (!isTrustedOwner(status))
    return refuse(reason, path + pt::kOwnedByOtherUser + formatLong(status.st_uid) + ")");
  if (stickyAllowed && S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0)
    return true;
  if ((status.st_mode & S_IWOTH) != 0)
    return refuse(reason, path + pt::kWritableByOthers);
  if ((status.st_mode & S_IWGRP) != 0 && !isOwnersPrivateGroup(status))
    return refuse(reason, path + pt::kWritableByGroup + formatLong(status.st_gid) +
                              pt::kWritableByGroupEnd);
  return true;
}

} // namespace

bool isPrivateGroup(uid_t uid, gid_t gid, std::string_view passwdText, std::string_view groupText) {
  std::string_view account;
  bool accountFound = false;
  forEachAccountLine(passwdText, [&](const std::vector<std::string_view> &fields) {
    if (!accountFound && fields.size() > 3 && isAccountId(fields[2], uid)) {
      account = fields[0];
      accountFound = true;
    }
  });
  if (!accountFound || account.empty())
    return false;
  bool sharedAsPrimary = false;
  forEachAccountLine(passwdText, [&](const std::vector<std::string_view> &fields) {
    if (fields.size() > 3 && fields[0] != account && isAccountId(fields[3], gid))
      sharedAsPrimary = true;
  });
  if (sharedAsPrimary)
    return false;
  bool groupFound = false;
  bool privateGroup = true;
  // Every group of the number counts: a second one (groupadd -o) gives its members the same
  // access to the files.
  forEachAccountLine(groupText, [&](const std::vector<std::string_view> &fields) {
    if (fields.size() < 3 || !isAccountId(fields[2], gid))
      return;
    groupFound = true;
    if (fields[0] != account) {
      privateGroup = false;
      return;
    }
    std::string_view members = fields.size() > 3 ? fields[3] : std::string_view();
    while (!members.empty()) {
      const std::size_t comma = members.find(',');
      if (members.substr(0, comma) != account && !members.substr(0, comma).empty())
        privateGroup = false;
      members.remove_prefix(comma == std::string_view::npos ? members.size() : comma + 1);
    }
  });
  return groupFound && privateGroup;
}

bool isTrustedPath(const SString &path, SString *reason) {
  if (!path.startsWith("/"))
    return refuse(reason, path + pt::kNotAbsolute);
  struct stat status {};
  if (::lstat(path.cStr(), &status) != 0)
    return refuse(reason, path + pt::kDoesNotExist);
  const bool isLink = S_ISLNK(status.st_mode);
  // A link has no permissions of its own: its owner counts here, and what it leads to is
  // checked once the directories above the link (who could swap it) have passed.
  if (isLink && !isTrustedOwner(status))
    return refuse(reason, path + pt::kOwnedByOtherUser + formatLong(status.st_uid) + ")");
  if (!isLink && !isTrustedEntry(path, status, /*stickyAllowed=*/false, reason))
    return false;
  SString directory = path;
  while (directory != "/") {
    const SString::size_type slash = directory.rfind('/');
    directory = slash == 0 ? SString("/") : directory.substring(0, slash);
    if (::lstat(directory.cStr(), &status) != 0)
      return refuse(reason, directory + pt::kDoesNotExist);
    if (!S_ISDIR(status.st_mode))
      return refuse(reason, directory + pt::kNotADirectory);
    if (!isTrustedEntry(directory, status, /*stickyAllowed=*/true, reason))
      return false;
  }
  if (!isLink)
    return true;
  char resolved[PATH_MAX];
  if (::realpath(path.cStr(), resolved) == nullptr)
    return refuse(reason, path + pt::kLeadsNowhere);
  return isTrustedPath(SString(resolved), reason);
}

bool isTrustedPath(const SString &path) {
  return isTrustedPath(path, nullptr);
}

SString absolutePath(const SString &path) {
  if (path.startsWith("/"))
    return path;
  SString absolute = getCurrentDirectory();
  ensureTrailingSeparator(absolute);
  return absolute + path;
}
