// The names that extraction into a directory may not write, found before anything is written.
#include "payload/ExtractionCheck.h"

#include "base/LauncherException.h"
#include "base/TextFunctions.h"
#include "payload/LauncherFileFormat.h"
#include "payload/PayloadTexts.h"

#include <string>
#include <sys/stat.h>
#include <unordered_set>

namespace pt = payloadtext;

namespace {
bool exists(const SString &directory, const SString &name) {
  SString path = directory;
  ensureTrailingSeparator(path);
  path += name;
  struct stat status {};
  // The name itself counts, not what a link of that name leads to.
  return ::lstat(path.cStr(), &status) == 0;
}

// Why name may not be written, or null.
const char *refusal(const SString &name, const SString &directory,
                    std::unordered_set<std::string> &seen) {
  if (!seen.insert(name.str()).second)
    return pt::kExtractTwice;
  if (name == pt::kInputTagName)
    return pt::kExtractInputTag;
  // Hidden names are where a shell, an editor or a tool looks for its settings.
  if (name.startsWith("."))
    return pt::kExtractHidden;
  if (exists(directory, name))
    return pt::kExtractExists;
  return nullptr;
}
} // namespace

StringDeque refusedExtractionNames(const FileIndexEntryPtrDeque &entries,
                                   const SString &directory) {
  StringDeque refused;
  std::unordered_set<std::string> seen;
  for (const FileIndexEntry &entry : entries)
    if (const char *reason = refusal(entry.getName(), directory, seen))
      refused.add(entry.getName() + reason);
  if (exists(directory, pt::kInputTagName))
    refused.add(SString(pt::kInputTagName) + pt::kExtractExists);
  return refused;
}

void checkExtractionNames(const FileIndexEntryPtrDeque &entries, const SString &directory) {
  // A name that could reach outside the directory is the payload's fault, told as such.
  for (const FileIndexEntry &entry : entries)
    if (!launcherformat::isValidEntryName(entry.getName().view()))
      throw LauncherException(pt::kInvalidEmbeddedName + entry.getName());
  const StringDeque refused = refusedExtractionNames(entries, directory);
  if (refused.count() == 0)
    return;
  SString text = pt::kNothingExtracted;
  for (int i = 0; i < refused.count(); ++i)
    text += (i == 0 ? "" : "; ") + refused.get(i);
  throw LauncherException(text);
}
