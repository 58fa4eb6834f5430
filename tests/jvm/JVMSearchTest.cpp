// Tests of the JVM searches: the order of the user's home, the hints and the whole disk,
// and which candidates are verified when; with fake JVMs and a temporary tree for a disk.
#include "jvm/JVMFiles.h"

#include "tests/jvm/JVMTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedVariable {
public:
  // The old value is copied into old_ before setenv runs, because the pointer getenv returns need
  // not survive a later setenv; a null value unsets the variable instead of setting it.
  ScopedVariable(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name))
      old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Copying is deleted, because two copies would each restore the variable on destruction and the
  // later one would undo the earlier.
  ScopedVariable(const ScopedVariable &) = delete;
  ScopedVariable &operator=(const ScopedVariable &) = delete;
  // An empty old_ means the variable was absent before, so it is unset again rather than set to an
  // empty string.
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name's storage must outlive the object; the tests pass string
  // literals.
  const char *name_;
  std::optional<std::string> old_;
};

// Each test starts with its own JVMFiles in files_, an optional fake disk in tree_, and JAVA_HOME
// unset through noJavaHome_ until the fixture is destroyed.
class JVMSearchTest : public JVMTest {
protected:
  void SetUp() override {
    JVMTest::SetUp();
    // Relative path hints resolve under media, as the relative-hint tests show with media/jre, so
    // the directory exists before any test places a JVM there.
    std::filesystem::create_directories(temp_.file("media"));
  }

  // A JVM file asking for the given specification version, with more lines after it.
  JVMFile &addJVMFile(const std::string &version, const std::string &more = "",
                      const std::string &exe = "bin/java") {
    // The tag text declares the executable and one required property; the "/:" line closes the
    // property block, so anything passed in more is read as further tags. For version "17" the
    // file is named java17.jvm, the name the log warnings use.
    TagFile &tags =
        jvmTags("DESC: Java " + version + "\nJVM_EXE: " + exe +
                    "\nJVM_PROPERTIES:\n  java.specification.version=" + version + "\n/:\n" + more,
                "java" + version + ".jvm");
    files_.addJVMFile(std::make_unique<JVMFile>(tags));
    // last() is the file just added, so the caller can keep adjusting it.
    return *files_.getJVMFiles().last();
  }
  // A fake JVM of the given specification version.
  std::unique_ptr<FakeJava> fakeJava(const std::string &home, const std::string &version,
                                     const std::string &exe = "bin/java") {
    auto java = std::make_unique<FakeJava>(home, exe);
    // Verification reads this property back from the fake JVM, so a fake of version "11" fails a
    // JVM file that wants 17.
    java->setProperty("java.specification.version", version);
    return java;
  }
  // Homes are kept in match order, so whole vectors can be compared, including trailing slashes.
  std::vector<std::string> matchHomes(const JVMMatchPtrDeque &matches) {
    std::vector<std::string> homes;
    for (const JVMMatch &match : matches)
      homes.push_back(match.getHome().str());
    return homes;
  }
  // The disk of the whole-disk search.
  void useTreeAsDisk() {
    std::filesystem::create_directories(temp_.file("disk"));
    // The whole-disk search then walks only the temporary disk directory. tree_ owns the platform
    // object and must outlive every search, because setPlatformForTesting receives only a raw
    // pointer.
    tree_ = std::make_unique<TreePlatform>(temp_.file("disk"));
    setPlatformForTesting(tree_.get());
  }

  JVMFiles files_;
  std::unique_ptr<TreePlatform> tree_;
  // Unsetting JAVA_HOME keeps the caller's environment out of every search; the old value returns
  // when the fixture ends.
  ScopedVariable noJavaHome_{"JAVA_HOME", nullptr};
};

} // namespace

// The user's home holds Java 17, so the file wanting 11 fails it and the file wanting 17 takes it.
// Because this home satisfies a file, the hint search never starts.
TEST_F(JVMSearchTest, TheUserHomeIsTakenForTheFirstJVMFileItSatisfies) {
  addJVMFile("11");
  addJVMFile("17");
  const auto java = fakeJava(temp_.file("jdk17"), "17");
  host_.userJavaHome = SString(java->home());
  JVMMatchPtrDeque matches;
  files_.findJVM(host_, matches);
  ASSERT_EQ(matches.count(), 1);
  // Index 1 is the second file added, the one wanting 17.
  EXPECT_EQ(matches.get(0)->getTagFile(), files_.getJVMFile(1).getTagFile());
  // Both files ask the same question: the java runs once, and the second file judges the
  // remembered answer.
  EXPECT_EQ(java->runs(), 1);
  const std::string log = logText();
  EXPECT_NE(log.find("Checking user specified Java home directory => " + java->home() + "\n"),
            std::string::npos);
  EXPECT_EQ(log.find("Initiating JVM search based on hints..."), std::string::npos);
}

// QG_TEST_HOMES splits on colons into /nowhere/a, an empty entry, the JDK home and a trailing
// empty entry. The unset QG_TEST_UNSET must leave no mention in the log. The user's home points at
// a directory with no JVM, so the hint search has to run.
TEST_F(JVMSearchTest, PlatformHintsSplitTheirVariables) {
  addJVMFile("17", "PLATFORM_HINT:\n  QG_TEST_UNSET\n  QG_TEST_HOMES\n/:\n");
  const auto java = fakeJava(temp_.file("jdk"), "17");
  const ScopedVariable unset("QG_TEST_UNSET", nullptr);
  const ScopedVariable homes("QG_TEST_HOMES", ("/nowhere/a::" + java->home() + ":").c_str());
  host_.userJavaHome = SString(temp_.file("not-a-jdk"));
  JVMMatchPtrDeque matches;
  files_.findJVM(host_, matches);
  ASSERT_EQ(matches.count(), 1);
  EXPECT_EQ(matches.get(0)->getHome(), SString(java->home()));
  // A match found through a platform hint is not marked temporary.
  EXPECT_FALSE(matches.get(0)->getJVMTemp());
  const std::string log = logText();
  EXPECT_NE(log.find("Initiating JVM search based on hints...\n"), std::string::npos);
  EXPECT_NE(log.find("Searching for Java 17 using platform hints\nChecking JVM at /nowhere/a "
                     "which was resolved from platform hint QG_TEST_HOMES\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("QG_TEST_UNSET"), std::string::npos);
  EXPECT_NE(log.find("Checking JVM at " + java->home() +
                     " which was resolved from platform hint QG_TEST_HOMES\n"),
            std::string::npos);
}

// The hint "jre" resolves to media/jre beside the launcher, and that match is marked temporary.
// The absolute hint /nowhere/jdk gets its own "Checking path hint" line.
TEST_F(JVMSearchTest, RelativePathHintsLieNextToTheLauncherAndMarkTheMatchTemporary) {
  const auto media = fakeJava(temp_.file("media/jre"), "17");
  addJVMFile("17", "PATH_HINT:\n  /nowhere/jdk\n  jre\n/:\n");
  JVMMatchPtrDeque matches;
  files_.findJVM(host_, matches);
  ASSERT_EQ(matches.count(), 1);
  EXPECT_EQ(matches.get(0)->getHome(), SString(temp_.file("media/jre")));
  EXPECT_TRUE(matches.get(0)->getJVMTemp());
  const std::string log = logText();
  EXPECT_NE(log.find("Searching for Java 17 using path hints\nChecking path hint /nowhere/jdk\n"),
            std::string::npos)
      << log;
  // A relative hint is verified without a line of its own.
  EXPECT_EQ(log.find("Checking path hint " + temp_.file("media/jre")), std::string::npos);

  // Second case: an absolute path hint that does hold a JVM gives a match that is not temporary.
  const auto absolute = fakeJava(temp_.file("opt/jdk"), "17");
  JVMFiles other;
  other.addJVMFile(std::make_unique<JVMFile>(
      jvmTags("DESC: Java\nJVM_EXE: bin/java\nJVM_PROPERTIES:\n  java.specification.version=17\n"
              "/:\nPATH_HINT: " +
              absolute->home() + "\n")));
  JVMMatchPtrDeque absoluteMatches;
  other.findJVM(host_, absoluteMatches);
  ASSERT_EQ(absoluteMatches.count(), 1);
  EXPECT_FALSE(absoluteMatches.get(0)->getJVMTemp());
}

// Where the launcher lies, or the current directory, chooses these candidates: one that
// another user could have put there is never run, and the reason goes to the report.
TEST_F(JVMSearchTest, RelativeCandidatesRunOnlyWhereNoOtherUserCouldHavePutThem) {
  // Two JVMs: media/jre is reached by the relative hint "jre", and cwd/jdk by the relative PATH
  // entry "jdk/bin" once the working directory is cwd.
  const auto media = fakeJava(temp_.file("media/jre"), "17");
  const auto local = fakeJava(temp_.file("cwd/jdk"), "17");
  addJVMFile("17", "PATH_HINT: jre\n");
  const ScopedVariable path("PATH", "jdk/bin");
  // The working directory is put back at the end, because the PATH candidate depends on it.
  const std::string before = std::filesystem::current_path();
  std::filesystem::current_path(temp_.file("cwd"));
  const std::string hinted = temp_.file("media/jre/bin/java");
  const std::string fromPath = temp_.file("cwd/jdk/bin/java");
  struct Case {
    const char *label;
    std::vector<std::string> openDirectories;
    std::string home;
    std::vector<std::string> refused;
  } cases[] = {
      {"relative path hint", {temp_.file("media")}, temp_.file("cwd/jdk/"), {hinted}},
      {"both", {temp_.file("media"), temp_.file("cwd")}, "", {hinted, fromPath}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    for (const std::string &directory : c.openDirectories)
      ::chmod(directory.c_str(), 0777);
    JVMMatchPtrDeque matches;
    files_.findJVM(host_, matches);
    for (const std::string &directory : c.openDirectories)
      ::chmod(directory.c_str(), 0755);
    EXPECT_EQ(matchHomes(matches),
              c.home.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.home});
    const std::string log = logText();
    for (const std::string &program : c.refused)
      EXPECT_NE(log.find("WARNING: Skipping JVM candidate not owned by a trusted user: " + program +
                         "\n"),
                std::string::npos)
          << log;
  }
  std::filesystem::current_path(before);
  // The refused media java never ran in either case; the cwd java ran once, in the first case
  // only.
  EXPECT_EQ(media->runs(), 0);
  EXPECT_EQ(local->runs(), 1);
}

TEST_F(JVMSearchTest, PathEntriesLoseTheDirectoryOfTheExecutable) {
  // The fake JVM's executable lies at jre/bin/java, and the JVM file asks for the same path.
  const auto java = fakeJava(temp_.file("opt/java"), "17", "jre/bin/java");
  addJVMFile("17", "", "jre/bin/java");
  // /usr/bin does not end in jre/bin and is taken whole as the home /usr/bin/, so the program
  // verified is /usr/bin/jre/bin/java. The entry <home>/jre/bin ends in jre/bin and becomes
  // <home>/. The empty entry between the colons yields no home.
  const ScopedVariable path("PATH", ("/usr/bin:/bin::" + java->home() + "/jre/bin").c_str());
  JVMMatchPtrDeque matches;
  files_.findJVM(host_, matches);
  ASSERT_EQ(matches.count(), 1);
  EXPECT_EQ(matches.get(0)->getHome(), SString(java->home() + "/"));
  const std::string log = logText();
  EXPECT_NE(log.find("Searching for Java 17 using platform specific JVM Path hints\n"
                     "Checking JVM at /usr/bin/ which was resolved from the platform JVM path "
                     "/usr/bin\nVerifying JVM at /usr/bin/jre/bin/java\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Checking JVM at " + java->home() +
                     "/ which was resolved from the platform JVM path " + java->home() +
                     "/jre/bin\n"),
            std::string::npos);
}

TEST_F(JVMSearchTest, AJVMFileWithoutPropertiesIsSkippedByEveryHintSearch) {
  // This file has no JVM_PROPERTIES tag, so nothing can verify its candidates, and its /nowhere
  // hint must never be checked.
  TagFile &bare = jvmTags("DESC: Bare\nJVM_EXE: bin/java\nPATH_HINT: /nowhere\n", "bare.jvm");
  files_.addJVMFile(std::make_unique<JVMFile>(bare));
  const auto java = fakeJava(temp_.file("jdk"), "17");
  addJVMFile("17", "PATH_HINT: " + java->home() + "\n");
  JVMMatchPtrDeque matches;
  files_.findJVM(host_, matches);
  ASSERT_EQ(matches.count(), 1);
  const std::string warning = "WARNING: Unable to verify bare.jvm because the JVM_PROPERTIES tag "
                              "was not specified.\n";
  const std::string log = logText();
  std::size_t count = 0;
  // Each search restarts one past the last hit, so every occurrence is counted once.
  for (std::size_t at = log.find(warning); at != std::string::npos; at = log.find(warning, at + 1))
    ++count;
  // The warning appears once for each hint search that meets the bare file, three times in all.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(log.find("Checking path hint /nowhere"), std::string::npos);
}

TEST_F(JVMSearchTest, OnlyASearchAllFileLeadsToTheDiskAndStopsTheHints) {
  useTreeAsDisk();
  const auto onDisk = fakeJava(temp_.file("disk/opt/jdk17"), "17");
  const auto byHint = fakeJava(temp_.file("hinted"), "11");
  // The first file allows the whole-disk search. Its /nowhere hint fails, and the walk then finds
  // the 17 under the fake disk.
  addJVMFile("17", "SEARCH_ALL: 1\nPATH_HINT: /nowhere\n");
  addJVMFile("11", "PATH_HINT: " + byHint->home() + "\n");
  JVMMatchPtrDeque matches;
  files_.findJVM(host_, matches);
  ASSERT_EQ(matches.count(), 1);
  EXPECT_EQ(matches.get(0)->getHome(), SString(onDisk->home()));
  // After a search-all file, the next file is never tried with its own hints, even though its hint
  // points at a working 11.
  EXPECT_EQ(byHint->runs(), 0) << "the JVM file after a search-all one is not searched by hints";
  EXPECT_NE(logText().find("Beginning exhaustive search\n"), std::string::npos);

  // Without a search-all file the hints fail and the disk is left alone.
  JVMFiles hintsOnly;
  // Second case: one file without SEARCH_ALL wanting 21, with no JVM to be found for it.
  hintsOnly.addJVMFile(std::make_unique<JVMFile>(
      jvmTags("DESC: Java\nJVM_EXE: bin/java\nJVM_PROPERTIES:\n  java.specification.version=21\n"
              "/:\n")));
  resetLogForTesting();
  // A fresh log file holds only the second search, so the earlier "Beginning exhaustive search"
  // line cannot satisfy the check.
  setLogFile(SString(temp_.file("second.log")));
  JVMMatchPtrDeque none;
  hintsOnly.findJVM(host_, none);
  EXPECT_EQ(none.count(), 0);
  EXPECT_EQ(readFile(temp_.file("second.log")).find("Beginning exhaustive search"),
            std::string::npos);
}

TEST_F(JVMSearchTest, TheDiskSearchOffersEachPathToEveryJVMFileOnce) {
  useTreeAsDisk();
  // Under the fake disk there is j/jre/bin/java. Files wanting bin/java therefore see the home
  // j/jre, and the file wanting jre/bin/java sees j.
  const auto java = fakeJava(temp_.file("disk/opt/j"), "17", "jre/bin/java");
  addJVMFile("17", "", "jre/bin/java");
  addJVMFile("11", "", "bin/java");
  addJVMFile("21", "", "bin/java");
  // A JVM file with an empty JVM_EXE gets no candidate, which is why only three unverified matches
  // appear.
  addJVMFile("none", "", "");
  JVMMatchPtrDeque matches;
  // With stopAtFirst false the walk collects unverified candidates for every file and verifies
  // them only afterwards.
  files_.searchAll(host_, matches, /*stopAtFirst=*/false);
  const UnverifiedJVMMatchPtrDeque &found = files_.getUnverifiedMatches();
  ASSERT_EQ(found.count(), 3);
  EXPECT_EQ(found.get(0)->getJVMFile(), &files_.getJVMFile(0));
  EXPECT_EQ(found.get(0)->getHomes().get(0), SString(java->home()));
  // The same home, found through both names, is kept once.
  EXPECT_EQ(found.get(1)->getHomes().count(), 1);
  EXPECT_EQ(found.get(1)->getHomes().get(0), SString(java->home() + "/jre"));
  EXPECT_EQ(found.get(2)->getJVMFile(), &files_.getJVMFile(2));
  // Only the first file's candidate passes; each was verified once, after the walk, and the
  // third file asks the java of the second the same question, whose answer is remembered.
  EXPECT_EQ(matchHomes(matches), std::vector<std::string>{java->home()});
  // Two runs: the first file's check and the second file's; the third file is answered from
  // memory.
  EXPECT_EQ(java->runs(), 2);
  EXPECT_NE(logText().find("Processing unverified matches.\n\n"), std::string::npos);
  EXPECT_NE(logText().find("This java answered the same verification earlier in this run"),
            std::string::npos);
}

// Two JDKs of 11 and one of 17 on the fake disk, with the file wanting 17 added first.
TEST_F(JVMSearchTest, SearchAllReportsEveryMatchGroupedByJVMFile) {
  useTreeAsDisk();
  const auto a = fakeJava(temp_.file("disk/a/jdk11"), "11");
  const auto b = fakeJava(temp_.file("disk/b/jdk11"), "11");
  const auto c = fakeJava(temp_.file("disk/c/jdk17"), "17");
  addJVMFile("17");
  addJVMFile("11");
  JVMMatchPtrDeque matches;
  files_.searchAll(host_, matches, /*stopAtFirst=*/false);
  ASSERT_EQ(matches.count(), 3);
  // Grouped by JVM file, in the order in which each file's first candidate was found.
  std::vector<std::string> homes = matchHomes(matches);
  // The walk order decides which group comes first. If the 17 leads, the elevens are homes[1] and
  // homes[2]; otherwise they are homes[0] and homes[1], and homes[2] must be the 17.
  const bool seventeenFirst = homes[0] == c->home();
  const std::vector<std::string> elevens(seventeenFirst ? homes.begin() + 1 : homes.begin(),
                                         seventeenFirst ? homes.end() : homes.begin() + 2);
  EXPECT_TRUE(seventeenFirst || homes[2] == c->home()) << testing::PrintToString(homes);
  // Each 11 appears exactly once within its group.
  EXPECT_EQ(std::count(elevens.begin(), elevens.end(), a->home()), 1);
  EXPECT_EQ(std::count(elevens.begin(), elevens.end(), b->home()), 1);
}

TEST_F(JVMSearchTest, ASingleJVMOfTheFirstFileIsVerifiedAtOnceAndEndsTheWalk) {
  useTreeAsDisk();
  const auto first = fakeJava(temp_.file("disk/first"), "17");
  // The first file allows the disk search and wants the 17 that lies at disk/first.
  addJVMFile("17", "SEARCH_ALL: 1\n");
  addJVMFile("11");
  JVMMatchPtrDeque matches;
  files_.findJVM(host_, matches);
  ASSERT_EQ(matches.count(), 1);
  EXPECT_EQ(matches.get(0)->getHome(), SString(first->home()));
  // The walk stops at the first file's single JVM and verifies it on the spot, so the deferred
  // pass never starts.
  EXPECT_EQ(logText().find("Processing unverified matches."), std::string::npos);

  // Only the second file's JVM: the walk runs to its end and the candidates follow.
  JVMFiles other;
  // Second case: the search-all file wants 21, which the disk lacks, so the walk runs to its end.
  // The 17 found for the second file is then verified in the deferred pass.
  other.addJVMFile(std::make_unique<JVMFile>(
      jvmTags("DESC: Java 21\nJVM_EXE: bin/java\nSEARCH_ALL: 1\nJVM_PROPERTIES:\n"
              "  java.specification.version=21\n/:\n")));
  other.addJVMFile(
      std::make_unique<JVMFile>(jvmTags("DESC: Java 17\nJVM_EXE: bin/java\nJVM_PROPERTIES:\n"
                                        "  java.specification.version=17\n/:\n")));
  JVMMatchPtrDeque later;
  other.findJVM(host_, later);
  ASSERT_EQ(later.count(), 1);
  EXPECT_EQ(later.get(0)->getHome(), SString(first->home()));
  EXPECT_NE(logText().find("Processing unverified matches."), std::string::npos);
}

// The disk search runs what it finds: never a program that an untrusted user could have put
// there.
TEST_F(JVMSearchTest, CandidatesInDirectoriesOthersCanWriteAreNotRun) {
  useTreeAsDisk();
  const auto java = fakeJava(temp_.file("disk/open/jdk"), "17");
  ::chmod(temp_.file("disk/open").c_str(), 0777);
  addJVMFile("17");
  JVMMatchPtrDeque matches;
  files_.searchAll(host_, matches, /*stopAtFirst=*/false);
  EXPECT_EQ(matches.count(), 0);
  // The refused candidate never ran, and the warning names the program itself, <home>/bin/java.
  EXPECT_EQ(java->runs(), 0);
  EXPECT_NE(logText().find("WARNING: Skipping JVM candidate not owned by a trusted user: " +
                           java->home() + "/bin/java\n"),
            std::string::npos)
      << logText();
  ::chmod(temp_.file("disk/open").c_str(), 0755);
}

// A search without a match closes the log with every candidate, where it came from and why
// it was refused, in the order examined; the console hears nothing of it.
TEST_F(JVMSearchTest, ASearchWithoutAMatchExplainsEveryRefusalInTheLog) {
  useTreeAsDisk();
  // This file brings every source into play: the platform hint, an absolute path hint, the PATH
  // and the disk.
  addJVMFile("17", "PLATFORM_HINT: QG_TEST_HOMES\nPATH_HINT: /absent\nSEARCH_ALL: 1\n");
  const auto slow = fakeJava(temp_.file("slow"), "17");
  slow->setSleep(5);
  host_.userJavaHome = SString(slow->home());
  // The slow java sleeps 5 seconds against a 1-second limit, so the user's home fails with a
  // timeout that reports the limit in seconds.
  host_.timeoutSeconds = 1;
  const auto old = fakeJava(temp_.file("old"), "11");
  const auto chatty = fakeJava(temp_.file("chatty"), "17");
  chatty->setMagic(false);
  chatty->setPreamble("Picked up JAVA_TOOL_OPTIONS: -Xmx1g\n");
  // A newline in the home's path makes the candidate refused for its characters; the report shows
  // it escaped as \x0A.
  const auto broken = fakeJava(temp_.file("line\nfeed"), "17");
  const std::string homes =
      old->home() + ":" + chatty->home() + ":" + broken->home() + ":" + temp_.file("empty");
  const ScopedVariable hint("QG_TEST_HOMES", homes.c_str());
  // PATH holds the tools of the fake JVMs, and no Java.
  std::filesystem::create_directories(temp_.file("path/bin"));
  for (const char *tool : {"awk", "cat", "env", "sleep"})
    std::filesystem::create_symlink(std::filesystem::canonical(std::string("/usr/bin/") + tool),
                                    temp_.file("path/bin/") + tool);
  const ScopedVariable path("PATH", temp_.file("path/bin").c_str());
  const auto open = fakeJava(temp_.file("disk/open/jdk"), "17");
  ::chmod(temp_.file("disk/open").c_str(), 0777);

  JVMMatchPtrDeque matches;
  files_.findJVM(host_, matches);
  ::chmod(temp_.file("disk/open").c_str(), 0755);
  EXPECT_EQ(matches.count(), 0);
  // The report lists candidates in the order examined: the user's home, each platform-hint entry
  // in turn, the path hint, the PATH entry and the disk.
  const std::string hints = " (platform hint QG_TEST_HOMES), for Java 17: ";
  const std::string expected =
      "No JVM matched. Examined:\n"
      "  " +
      slow->home() +
      " (the user's Java home of -qg:javahome), for Java 17: the "
      "verification did not end within 1 seconds\n"
      "  " +
      old->home() + hints +
      "java.specification.version is 11, wanted 17\n"
      "  " +
      chatty->home() + hints +
      "the verification did not print the magic line; its "
      "first line was: Picked up JAVA_TOOL_OPTIONS: -Xmx1g\n"
      "  " +
      temp_.file("line\\x0Afeed") + hints +
      "unsafe characters in its path\n"
      "  " +
      temp_.file("empty") + hints +
      "no executable bin/java\n"
      "  " +
      temp_.file("disk/absent") +
      " (path hint /absent), for Java 17: no executable "
      "bin/java\n"
      "  " +
      temp_.file("path/") +
      " (PATH), for Java 17: no executable bin/java\n"
      "  " +
      open->home() +
      " (the disk search), for Java 17: not owned by a trusted user: " + temp_.file("disk/open") +
      " is writable by other users\n";
  const std::string log = logText();
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  // The refusal report goes only to the log, never to the console.
  EXPECT_EQ(consoleText().find("No JVM matched"), std::string::npos);

  // A search that finds one says nothing of the others.
  host_.userJavaHome = SString(fakeJava(temp_.file("good"), "17")->home());
  JVMMatchPtrDeque found;
  files_.findJVM(host_, found);
  EXPECT_EQ(found.count(), 1);
  // The search starts at the old log's end, so only text written by the new search is checked.
  EXPECT_EQ(logText().find("No JVM matched", log.size()), std::string::npos);
  // Nor does searchAll with a match; without one it writes the block too.
  JVMFiles none;
  none.addJVMFile(std::make_unique<JVMFile>(jvmTags(
      "DESC: Java 99\nJVM_EXE: bin/java\nJVM_PROPERTIES:\n  java.specification.version=99\n/:\n")));
  JVMMatchPtrDeque all;
  none.searchAll(host_, all, /*stopAtFirst=*/false);
  // disk/open is back at 0755, so its 17 is now run and refused only for its version.
  EXPECT_NE(logText().find("No JVM matched. Examined:\n  " + open->home() +
                           " (the disk search), for Java 99: java.specification.version is 17, "
                           "wanted 99\n"),
            std::string::npos)
      << logText();
}

TEST_F(JVMSearchTest, SearchAllListsEachRealHomeOnce) {
  // /usr/bin/java -> /etc/alternatives/java -> the JDK: the walk meets the JDK's own
  // bin/java and the link, which both stand for one home.
  useTreeAsDisk();
  const auto java = fakeJava(temp_.file("disk/usr/lib/jvm/java-17"), "17");
  std::filesystem::create_directories(temp_.file("disk/etc/alternatives"));
  std::filesystem::create_directories(temp_.file("disk/usr/bin"));
  // Two links lead to the JDK: usr/bin/java links to etc/alternatives/java, which links to the
  // real executable.
  std::filesystem::create_symlink(java->executable(), temp_.file("disk/etc/alternatives/java"));
  std::filesystem::create_symlink(temp_.file("disk/etc/alternatives/java"),
                                  temp_.file("disk/usr/bin/java"));
  addJVMFile("17");
  JVMMatchPtrDeque matches;
  files_.searchAll(host_, matches, /*stopAtFirst=*/false);
  EXPECT_EQ(matchHomes(matches), std::vector<std::string>{java->home()});
  // Both the JDK's own bin/java and the link chain resolve to one home, which is listed and
  // verified once.
  EXPECT_EQ(java->runs(), 1);
}
