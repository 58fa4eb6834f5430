// Reading small regular files whole.
#include "jvm/SmallFile.h"

#include "native/launcher/linux/FileSystem.h"

#include <cerrno>
#include <unistd.h>

// The buffer starts at limit bytes and is cut back to what was read, so a longer file gives only
// its first limit bytes.
std::string readSmallRegularFile(const SString &path, std::size_t limit) {
  const UniqueFd fd = openRegularFile(path);
  if (!fd)
    return std::string();
  std::string text(limit, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t n = ::read(fd.get(), text.data() + filled, text.size() - filled);
    if (n < 0 && errno == EINTR)
      continue;
    // End of file (0) or a read failing other than with EINTR ends the text with the bytes filled
    // so far.
    if (n <= 0)
      break;
    filled += static_cast<std::size_t>(n);
  }
  text.resize(filled);
  return text;
}
