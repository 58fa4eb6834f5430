// The JDK installed on this machine, found through PATH.
#include "tests/support/SystemJava.h"

#include <climits>
#include <cstdlib>

std::string systemJavaHome() {
  const char *path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    char resolved[PATH_MAX];
    if (::realpath((dir + "/java").c_str(), resolved)) {
      const std::string java = resolved;
      if (java.size() > 9 && java.ends_with("/bin/java"))
        return java.substr(0, java.size() - 9);
    }
  }
  return "";
}
