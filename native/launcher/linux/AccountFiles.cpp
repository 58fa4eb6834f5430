// The password and group files, read straight from /etc once per run.
#include "native/launcher/linux/AccountFiles.h"

#include "native/launcher/linux/FileSystem.h"

#include <cstdlib>
#include <optional>

namespace {
// Account files of millions of lines exist nowhere; a bound keeps a strange one from
// filling memory.
constexpr std::size_t kAccountFileLimit = 64 * 1024 * 1024;

struct AccountFiles {
  SString passwdPath = "/etc/passwd";
  SString groupPath = "/etc/group";
  std::optional<std::string> passwd;
  std::optional<std::string> group;
};

AccountFiles &accountFiles() {
  static AccountFiles files;
  return files;
}

// Reads the file only while text is unset, and from then on returns the same cached string, so a
// missing file is not looked for again. References handed out rely on the text staying in place
// until setAccountFilesForTesting resets it.
const std::string &readOnce(std::optional<std::string> &text, const SString &path) {
  if (!text)
    text = readSmallRegularFile(path, kAccountFileLimit);
  return *text;
}
} // namespace

// Only digits pass, so "", "-1" and " 5" are rejected before strtoul sees them; for example "1000"
// matches id 1000.
bool isAccountId(std::string_view field, unsigned long id) {
  if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  return std::strtoul(std::string(field).c_str(), nullptr, 10) == id;
}

const std::string &passwdText() {
  AccountFiles &files = accountFiles();
  return readOnce(files.passwd, files.passwdPath);
}

const std::string &groupText() {
  AccountFiles &files = accountFiles();
  return readOnce(files.group, files.groupPath);
}

// Every colon splits, so empty fields stay in place: "a::b" gives "a", "", "b", and a line with no
// colon gives one field. The views point into line's storage.
std::vector<std::string_view> accountFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t colon = line.find(':');
    fields.push_back(line.substr(0, colon));
    if (colon == std::string_view::npos)
      return fields;
    line.remove_prefix(colon + 1);
  }
}

// The first line with at least six fields and a matching uid wins, and later duplicates are
// ignored.
SString accountHome(uid_t uid) {
  SString home;
  bool found = false;
  // name:password:uid:gid:gecos:home:shell
  forEachAccountLine(passwdText(), [&](const std::vector<std::string_view> &fields) {
    if (!found && fields.size() >= 6 && isAccountId(fields[2], uid)) {
      home = SString(fields[5]);
      found = true;
    }
  });
  return home;
}

// Replacing the whole struct drops both cached texts, so the next passwdText or groupText reads
// the file again.
void setAccountFilesForTesting(const SString &passwdPath, const SString &groupPath) {
  AccountFiles &files = accountFiles();
  files = AccountFiles();
  if (!passwdPath.isEmpty())
    files.passwdPath = passwdPath;
  if (!groupPath.isEmpty())
    files.groupPath = groupPath;
}
