// AccountFiles: the machine's password and group files, read as they are. The launcher is
// static, and a name-service lookup from a static program loads libraries it cannot rely on.
#pragma once

#include "base/SString.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The texts of the password and group files, read once per run; empty when a file is
// missing or is no regular file.
const std::string &passwdText();
const std::string &groupText();

// Calls visit with the colon-separated fields of each line of text that is neither empty
// nor a comment.
template <class Visit> void forEachAccountLine(std::string_view text, Visit visit);

// True when field is the decimal number id (a uid or gid field).
bool isAccountId(std::string_view field, unsigned long id);

// The home field of the line of uid in the password file; empty when there is none.
SString accountHome(uid_t uid);

// Reads the account files from these paths instead of /etc/passwd and /etc/group (again at
// the next use); empty texts bring the real ones back.
void setAccountFilesForTesting(const SString &passwdPath, const SString &groupPath);

std::vector<std::string_view> accountFields(std::string_view line);

template <class Visit> void forEachAccountLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.empty() && line.front() != '#')
      visit(accountFields(line));
    if (end == std::string_view::npos)
      return;
    text.remove_prefix(end + 1);
  }
}
