// The JDK installed on this machine, found through PATH.
#include "tests/support/SystemJava.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

// realpath follows symlinks, so a java linked from a shared bin directory resolves into the JDK
// itself. The size check leaves at least one character in front of the 9-character "/bin/java".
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

std::string specificationVersionOf(const std::string &home, const std::string &archive) {
  // home and archive are double-quoted for the shell, and stderr is discarded so only the
  // program's output is captured.
  FILE *pipe = ::popen(("\"" + home + "/bin/java\" -cp \"" + archive +
                        "\" Verify java.specification.version 2>/dev/null")
                           .c_str(),
                       "r");
  if (!pipe)
    return "";
  char buffer[256] = {};
  std::string answer;
  while (std::fgets(buffer, sizeof buffer, pipe))
    answer += buffer;
  ::pclose(pipe);
  // The magic line, then the one answer.
  const std::size_t first = answer.find('\n');
  const std::size_t last = answer.rfind('\n');
  // Needs at least two newlines and returns what lies between the first and the last.
  // "MAGIC\n17\n" gives "17".
  if (first == std::string::npos || last <= first)
    return "";
  return answer.substr(first + 1, last - first - 1);
}
