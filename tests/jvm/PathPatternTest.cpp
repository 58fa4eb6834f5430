// Pattern hints: their matches, their order, their release files, and "~/".
#include "jvm/PathPattern.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {
// Builds a candidate the way a pattern match would: resolved defaults to the path, a release file
// counts as found only when a Java version is given, and trusted is set.
PatternCandidate candidate(const char *path, const char *javaVersion = nullptr,
                           bool machineArch = true, const char *resolved = nullptr) {
  PatternCandidate made;
  made.path = path;
  made.resolved = resolved ? resolved : path;
  made.trusted = true;
  if (javaVersion) {
    made.release.found = true;
    made.release.javaVersion = javaVersion;
  }
  made.machineArch = machineArch;
  return made;
}

// Reduces candidates to their paths so that a whole order can be compared as one vector.
std::vector<std::string> paths(const std::vector<PatternCandidate> &candidates) {
  std::vector<std::string> out;
  for (const PatternCandidate &c : candidates)
    out.push_back(c.path.str());
  return out;
}
} // namespace

// A pattern needs a wildcard and must start at "/" or at "~/"; a relative hint, or one naming
// another user's home, is not a pattern.
TEST(PathPattern, OnlyHintsFromTheRootOrTheHomeWithWildcardsArePatterns) {
  EXPECT_TRUE(isPathPattern("/usr/lib/jvm/*"));
  EXPECT_TRUE(isPathPattern("/opt/jdk?"));
  EXPECT_TRUE(isPathPattern("/opt/jdk[0-9]*"));
  EXPECT_TRUE(isPathPattern("~/.jdks/*"));
  EXPECT_FALSE(isPathPattern("jre*"));
  EXPECT_FALSE(isPathPattern("/usr/lib/jvm/java-17"));
  EXPECT_FALSE(isPathPattern("~user/*"));
}

TEST(PathPattern, CandidatesGoNewestFirstByReleaseFileThenByName) {
  std::vector<PatternCandidate> candidates = {
      candidate("/j/jdk-9"),
      candidate("/j/old", "1.8.0_392"),
      candidate("/j/jdk-11"),
      candidate("/j/zulu", "21.0.2"),
      candidate("/j/foreign", "25", /*machineArch=*/false),
      candidate("/j/native", "25"),
      candidate("/j/default-java", "17.0.15", true, "/j/java-17"),
      candidate("/j/java-17", "17.0.15"),
      candidate("/j/java-1.17.0", "17.0.15", true, "/j/java-17"),
      candidate("/j/ea", "26-ea"),
  };
  orderPatternCandidates(candidates);
  // Candidates with a release file come first, newest version first, so 26-ea leads 25. At equal
  // versions the machine's architecture precedes a foreign one. Of the three candidates resolving
  // to /j/java-17, only java-17 itself remains. The candidates without a release file follow by
  // versioned name, newest first.
  EXPECT_EQ(paths(candidates),
            (std::vector<std::string>{"/j/ea", "/j/native", "/j/foreign", "/j/zulu", "/j/java-17",
                                      "/j/old", "/j/jdk-11", "/j/jdk-9"}));
}

TEST(PathPattern, ReleaseFilesGiveTheirFirstValuesWithOrWithoutQuotes) {
  // Only the first JAVA_VERSION counts, quotes are stripped, the CRLF ending is trimmed, an
  // unquoted value is read as it stands, and a line without "=" is skipped.
  const ReleaseFile release =
      parseReleaseFile("IMPLEMENTOR=\"Acme\"\nJAVA_VERSION=\"21.0.2\"\r\nOS_ARCH=aarch64\n"
                       "JAVA_VERSION=\"8\"\nnonsense\n");
  EXPECT_TRUE(release.found);
  EXPECT_EQ(release.javaVersion, "21.0.2");
  EXPECT_EQ(release.osArch, "aarch64");
  struct utsname names {};
  ASSERT_EQ(::uname(&names), 0);
  // uname names the machine this process runs on; the name must be accepted both plain and in
  // quotes.
  EXPECT_TRUE(isMachineArchitecture(SString(names.machine)));
  EXPECT_TRUE(isMachineArchitecture("\"" + SString(names.machine) + "\""));
  EXPECT_FALSE(isMachineArchitecture("s390x-or-so"));
}

TEST(PathPattern, APatternMatchesDirectoriesAndLinksToThemButNoDotNames) {
  TempDir temp;
  namespace fs = std::filesystem;
  fs::create_directories(temp.file("jvm/jdk-11"));
  fs::create_directories(temp.file("jvm/jdk-17"));
  fs::create_directories(temp.file("jvm/.hidden-21"));
  writeFile(temp.file("jvm/jdk-17/release"), "JAVA_VERSION=\"17.0.2\"\n");
  writeFile(temp.file("jvm/jdk-notes"), "a file\n");
  fs::create_directory_symlink("jdk-17", temp.file("jvm/latest"));
  fs::create_directory_symlink("jdk-11", temp.file("jvm/zz-link"));
  // latest points to jdk-17 and is dropped as the same directory. jdk-11 and zz-link are one
  // directory, and only zz-link is kept. .hidden-21 is skipped as a dot name, and jdk-notes is
  // skipped as a plain file.
  const std::vector<PatternCandidate> found = findPatternCandidates(SString(temp.file("jvm/*")));
  // jdk-17 by its release file; latest is the same directory; the rest by name.
  EXPECT_EQ(paths(found),
            (std::vector<std::string>{temp.file("jvm/jdk-17"), temp.file("jvm/zz-link")}));
  // A pattern whose directory does not exist gives no candidates rather than an error.
  EXPECT_TRUE(findPatternCandidates(SString(temp.file("none/*"))).empty());
}

TEST(PathPattern, TheHomeComesFromHomeElseFromThePasswordFile) {
  const char *saved = std::getenv("HOME");
  // HOME is copied before it is changed, because the process environment is shared with every
  // later test.
  const std::string keep = saved ? saved : "";
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(expandHomeHint("~/.jdks/*"), "/home/someone/.jdks/*");
  EXPECT_EQ(expandHomeHint("/opt/*"), "/opt/*");
  ::unsetenv("HOME");
  // With HOME unset, the home comes from the password-file entry of the current user id.
  const SString fromPasswd = userHomeDirectory();
  const struct passwd *entry = ::getpwuid(::getuid());
  if (entry) {
    EXPECT_EQ(fromPasswd, entry->pw_dir);
    // A "/" is put between the home and the rest only when the home does not already end in one.
    EXPECT_EQ(expandHomeHint("~/x"), fromPasswd + (fromPasswd.endsWith("/") ? "" : "/") + "x");
  }
  // The environment is restored before GTEST_SKIP, which leaves the test at once.
  if (saved)
    ::setenv("HOME", keep.c_str(), 1);
  if (!entry)
    GTEST_SKIP() << "this user has no line in the password file";
}

// The expansion follows the shell's pathname expansion, component by component.
TEST(PathPattern, PatternsExpandLikeTheShell) {
  TempDir temp;
  namespace fs = std::filesystem;
  for (const char *dir : {"p/jdk-11/jre", "p/jdk-17/jre", "p/jdk8", "p/jre-x", "p/.sdk-21/jre"})
    fs::create_directories(temp.file(dir));
  struct Case {
    const char *pattern;
    std::vector<std::string> matches;
  };
  // .sdk-21 matches only a component pattern that itself starts with a dot. "jdk[0-9]*" misses
  // jdk-11 because "-" is no digit, a trailing "/" keeps only directories and drops the slash,
  // "[!j]*" negates the class, and a component matching nothing empties the result.
  const Case cases[] = {
      {"p/jdk[0-9]*", {"p/jdk8"}},
      {"p/?dk-1[17]", {"p/jdk-17", "p/jdk-11"}},
      {"p/*/jre", {"p/jdk-17/jre", "p/jdk-11/jre"}},
      {"p/jdk-*/", {"p/jdk-17", "p/jdk-11"}},
      {"p/.*/jre", {"p/.sdk-21/jre"}},
      {"p/[!j]*", {}},
      {"p/*/none", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> expected;
    for (const std::string &match : c.matches)
      expected.push_back(temp.file(match));
    EXPECT_EQ(paths(findPatternCandidates(SString(temp.file(c.pattern)))), expected);
  }
}
