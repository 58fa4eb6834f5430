// The one rule for what the launcher may run, read as configuration or write into: a path
// that no other local user could have planted or swapped.
#pragma once

#include "base/SString.h"

#include <string_view>
#include <sys/types.h>

// True when path is absolute and it, and every directory above it, belongs to root or to
// the effective user and cannot be written by others. Group write counts as the owner's own
// where the group is the owner's private group (a group named like the owner that has no
// other member and is no other account's primary group, as umask 002 systems make them).
// A directory above the path that others may write passes with the sticky bit, as /tmp has;
// the path itself never does. A link is looked at as itself (its owner), and then what it
// leads to must pass too. When it is not trusted and reason is given, reason says why, in
// English: what is wrong and which path it concerns ("/srv/x is writable by other users").
bool isTrustedPath(const SString &path, SString *reason);
bool isTrustedPath(const SString &path);

// path made absolute against the current directory (unchanged when it begins with "/").
// Raises LauncherException when the current directory cannot be read.
SString absolutePath(const SString &path);

// Whether gid is the private group of the account uid, judged from the texts of the
// password and group files: the group's name is the account's name, it lists no member
// other than the account, no other group has its number, and no other account has it as its
// primary group.
bool isPrivateGroup(uid_t uid, gid_t gid, std::string_view passwdText, std::string_view groupText);
