// Tests of the verification of a candidate JVM: its output protocol, the command it runs,
// and what it refuses to run; with fake JVMs, and with the system's own JDK where there is
// one.
#include "jvm/JVMFile.h"

#include "base/LauncherException.h"
#include "tests/jvm/JVMTestSupport.h"
#include "tests/support/SystemJava.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Builds the expected-property list that checkVerifyOutput and verify compare against, one
// StringPair per name and value in the given order; an empty list gives an empty deque.
StringPairPtrDeque properties(std::initializer_list<std::pair<const char *, const char *>> list) {
  StringPairPtrDeque expected;
  for (const auto &[name, value] : list) {
    auto pair = std::make_unique<StringPair>();
    pair->name = name;
    pair->value = value;
    expected.add(std::move(pair));
  }
  return expected;
}

} // namespace

// Each case feeds raw JVM output to checkVerifyOutput. Lines before the magic line are skipped,
// blanks and carriage returns around a line are trimmed, and the lines after it are compared with
// the expected values by position. A value ending in "..." is a prefix: "1.4..." takes "1.4.2_05"
// and "1.4" but not "1", and "..." alone takes even an empty line. Fewer reported lines than
// properties still passes.
TEST(CheckVerifyOutput, FindsTheMagicLineAndMatchesPropertiesByPosition) {
  // label only names the case in the failure trace; passes is the verdict the case expects.
  struct Case {
    const char *label;
    const char *output;
    std::vector<std::pair<const char *, const char *>> expected;
    bool passes;
  } cases[] = {
      {"a notice first", "JVM notice\n1739021872\n1.4.2_05\n", {{"java.version", "1.4..."}}, true},
      {"another prefix", "1739021872\n1.4.2_05\n", {{"java.version", "1.4.1..."}}, false},
      {"the prefix itself", "1739021872\n1.4\n", {{"java.version", "1.4..."}}, true},
      {"shorter than the prefix", "1739021872\n1\n", {{"java.version", "1.4..."}}, false},
      {"dots alone take an empty line", "1739021872\n\n", {{"x", "..."}}, true},
      {"unknown property", "1739021872\nnull\n", {{"x", "null"}}, true},
      {"unknown property, other value", "1739021872\nnull\n", {{"x", "17"}}, false},
      {"carriage returns and blanks", "  1739021872 \r\n 17\r\n", {{"v", "17"}}, true},
      {"nothing after the magic line", "1739021872", {{"a", "1"}, {"b", "2"}}, true},
      {"fewer lines than properties", "1739021872\n1\n", {{"a", "1"}, {"b", "2"}}, true},
      {"first mismatch ends it", "1739021872\n1\n3\n", {{"a", "2"}, {"b", "3"}}, false},
      {"no magic line", "Error: could not find Verify\n", {}, false},
      {"empty output", "", {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    StringPairPtrDeque expected;
    for (const auto &[name, value] : c.expected) {
      auto pair = std::make_unique<StringPair>();
      pair->name = name;
      pair->value = value;
      expected.add(std::move(pair));
    }
    // The first mismatch decides: in "first mismatch ends it", "1" fails against "2", so the
    // matching "3" for b is never considered.
    EXPECT_EQ(JVMFile::checkVerifyOutput(SString(c.output), expected), c.passes);
  }
}

// Without a magic line, the error quotes the last line read: "Exiting" for the first output, and
// an empty text for the empty one. Both messages are searched as one string, so they must appear
// in call order, each followed by a blank line.
TEST_F(JVMTest, AMissingMagicLineIsLoggedWithTheLastLineRead) {
  JVMFile::checkVerifyOutput("Error: no class\nExiting\n", properties({}));
  JVMFile::checkVerifyOutput("", properties({}));
  EXPECT_NE(logText().find("ERROR: Invalid magic value: Exiting\n\nERROR: Invalid magic value: "
                           "\n\n"),
            std::string::npos)
      << logText();
}

TEST_F(JVMTest, VerificationRunsTheCommandAndJudgesTheAnswer) {
  FakeJava java(temp_.file("jdk"));
  // The preamble comes before the magic line, so verify has to skip it.
  java.setPreamble("Picked up _JAVA_OPTIONS\n");
  java.setProperty("java.version", "17.0.15");
  java.setProperty("java.specification.version", "17");
  // JVM_PROPERTIES holds three entries: java.vendor has no relation and only draws a warning,
  // while the prefix "17..." and the exact "17" must both be met by the fake's answers.
  TagFile &tags = jvmTags("DESC: Java 17\nJVM_EXE: bin/java\nCLASSPATH: \"-cp \"\n"
                          "JVM_PROPERTIES:\n  java.vendor\n  java.version = 17...\n"
                          "  java.specification.version=17\n/:\n");
  JVMFile jvm(tags);
  // The command runs in the directory of host_.launcherPath, as the logged working directory below
  // shows, so that directory has to exist.
  std::filesystem::create_directories(temp_.file("media"));
  // The class path is passed already quoted; the test of an unquoted path further down shows that
  // expansion refuses it otherwise.
  const SString classpath = SString("\"" + temp_.file("Verify.jar") + "\"");
  // The match keeps the home exactly as given, trailing slash included, and JAVA_HOME is set to
  // that same text.
  for (const std::string &home : {java.home(), java.home() + "/"}) {
    SCOPED_TRACE(home);
    const std::unique_ptr<JVMMatch> match =
        jvm.verify(host_, SString(home), classpath, "\"Verify\"");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getHome(), SString(home));
    EXPECT_EQ(match->getTagFile(), &tags);
    // A match returned by verify is not marked as a temporary JVM file.
    EXPECT_FALSE(match->getJVMTemp());
    // The property without "=" is neither asked nor compared.
    EXPECT_EQ(java.arguments(),
              (std::vector<std::string>{"-cp", temp_.file("Verify.jar"), "Verify", "java.version",
                                        "java.specification.version"}));
    EXPECT_EQ(java.environment("JAVA_HOME"), home);
  }
  const std::string log = logText();
  EXPECT_NE(log.find("Verifying JVM at " + java.home() + "/bin/java\n   for JVM: Java 17\n"),
            std::string::npos)
      << log;
  EXPECT_NE(
      log.find("WARNING: Invalid JVM_PROPERTIES setting (java.vendor) in JVM File java.jvm\n"),
      std::string::npos);
  // The logged command shows how it is assembled: the quoted executable path, the CLASSPATH tag's
  // "-cp " followed by the still quoted class path, the class name, and then the names of the
  // compared properties.
  EXPECT_NE(log.find("Executing launch script command: \"" + java.home() + "/bin/java\" -cp \"" +
                     temp_.file("Verify.jar") +
                     "\" \"Verify\" java.version java.specification.version in working directory " +
                     temp_.file("media") + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Found matching JVM at " + java.home() + "\n"), std::string::npos);

  // Each answer below comes from another run: within one run it would be remembered.
  java.setProperty("java.specification.version", "11");
  runVerificationCache().clear();
  // The answer "11" fails the exact entry "17", so no match is returned.
  EXPECT_EQ(jvm.verify(host_, SString(java.home()), classpath, "\"Verify\""), nullptr);
  java.setProperty("java.specification.version", "17");
  java.setMagic(false);
  runVerificationCache().clear();
  // The properties match again, but without the magic line the output is refused.
  EXPECT_EQ(jvm.verify(host_, SString(java.home()), classpath, "\"Verify\""), nullptr);
}

TEST_F(JVMTest, CandidatesThatCannotBeRunAreNeverStarted) {
  TagFile &tags = jvmTags("DESC: Java\nJVM_EXE: bin/java\nJVM_HOME: /shipped\n");
  JVMFile jvm(tags);
  const int before = getProgress();
  // temp_/none has no bin/java, so verify logs that the file does not exist and returns null
  // without running anything.
  EXPECT_EQ(jvm.verify(host_, SString(temp_.file("none")), "", ""), nullptr);
  // Two steps, which count twice.
  EXPECT_EQ(getProgress(), before + 4);
  // The tag file keeps the candidate tried last.
  EXPECT_EQ(tags.getValue("JVM_HOME"), "/shipped");
  EXPECT_NE(logText().find(temp_.file("none") + "/bin/java does not exist\n"), std::string::npos);

  // A directory name with a line feed is never put into a command.
  const std::string odd = temp_.file("line\nfeed");
  FakeJava java(odd);
  EXPECT_EQ(jvm.verify(host_, SString(odd), "", ""), nullptr);
  // A run count of 0 shows the fake was never started, not only that its answer was refused.
  EXPECT_EQ(java.runs(), 0);
  EXPECT_NE(logText().find("WARNING: Skipping JVM candidate with unsafe characters in its path: " +
                           odd + "\n"),
            std::string::npos);
  // Nothing is looked at without a home or an executable path.
  EXPECT_EQ(jvm.verify(host_, "", "", ""), nullptr);
  TagFile &noExe = jvmTags("DESC: none\n");
  // This JVM file has no JVM_EXE tag, and verify returns null for it.
  EXPECT_EQ(JVMFile(noExe).verify(host_, SString(odd), "", ""), nullptr);
}

// Blanks, "@", "$", quotes and backquotes in a home are data: it is verified at exactly its
// path, and nothing in it is expanded or run.
TEST_F(JVMTest, HomesWithShellAndMacroCharactersAreVerifiedAtTheirPath) {
  std::filesystem::create_directories(temp_.file("media"));
  // The home combines a blank, an at sign, a command substitution, backquotes, double quotes and a
  // %CP%() macro. If any of these were expanded, the run count, the media/pwned file or JAVA_HOME
  // below would show it.
  const std::string home = temp_.file("user@example.org/my jdk $(touch pwned) `id` \"q\" %CP%()");
  FakeJava java(home);
  java.setProperty("java.version", "17");
  TagFile &tags =
      jvmTags("DESC: Java\nJVM_EXE: bin/java\nJVM_PROPERTIES:\n  java.version=17\n/:\n");
  EXPECT_NE(JVMFile(tags).verify(host_, SString(home), "", "\"Verify\""), nullptr);
  EXPECT_EQ(java.runs(), 1);
  // media is the command's working directory, so an executed command substitution would leave
  // media/pwned there.
  EXPECT_FALSE(std::filesystem::exists(temp_.file("media/pwned")));
  EXPECT_EQ(java.environment("JAVA_HOME"), home);
}

// A class path that is no valid argument stops the verification; the log shows the command
// with the home in it.
TEST_F(JVMTest, ACommandThatCannotBeExpandedIsLoggedWithItsHome) {
  FakeJava java(temp_.file("jdk"));
  TagFile &tags = jvmTags("DESC: Java\nJVM_EXE: bin/java\n");
  try {
    // An unquoted class path is not a string argument for %CP%, so expanding the command throws a
    // LauncherException before anything is started.
    JVMFile(tags).verify(host_, SString(java.home()), "/opt/unquoted.jar", "\"Verify\"");
    ADD_FAILURE() << "no error";
  } catch (const LauncherException &e) {
    // rfind with position 0 returns 0 only when the message starts with this text.
    EXPECT_EQ(e.getMessage().str().rfind("Launch script error: Expected string arg.", 0), 0u);
  }
  // The logged command still holds the unexpanded macros: @JVM_EXE@ in the executable path and
  // %CP%( ) around the raw class path.
  EXPECT_NE(logText().find("Launch command:\n\"" + java.home() +
                           "/@JVM_EXE@\" %CP%(/opt/unquoted.jar) \"Verify\"\n"),
            std::string::npos)
      << logText();
  EXPECT_EQ(java.runs(), 0);
}

TEST_F(JVMTest, AVerificationThatHangsIsStopped) {
  std::filesystem::create_directories(temp_.file("media"));
  FakeJava java(temp_.file("slow"));
  java.setSleep(30);
  // The fake sleeps 30 seconds and the timeout is 1, so only the timeout can end this verification
  // early; the warning reports the configured number of seconds.
  host_.timeoutSeconds = 1;
  TagFile &tags = jvmTags("DESC: Java\nJVM_EXE: bin/java\n");
  EXPECT_EQ(JVMFile(tags).verify(host_, SString(java.home()), "", "\"Verify\""), nullptr);
  EXPECT_NE(logText().find("WARNING: The verification of the JVM at " + java.home() +
                           " did not end within 1 seconds; it was stopped.\n"),
            std::string::npos)
      << logText();
}

TEST_F(JVMTest, VerifyAtJVMHomeNeedsTheProperties) {
  std::filesystem::create_directories(temp_.file("media"));
  FakeJava java(temp_.file("jdk"));
  java.setProperty("java.version", "17");
  TagFile &without =
      jvmTags("DESC: Java\nJVM_EXE: bin/java\nJVM_HOME: " + java.home() + "\n", "bare.jvm");
  // verifyAtJVMHome takes the home from the JVM_HOME tag, so it receives only the class path and
  // class name. Without JVM_PROPERTIES it refuses before starting the JVM and names the tag file
  // in the warning.
  EXPECT_EQ(JVMFile(without).verifyAtJVMHome(host_, "", "\"Verify\""), nullptr);
  EXPECT_EQ(java.runs(), 0);
  EXPECT_NE(logText().find("WARNING: Unable to verify bare.jvm because the JVM_PROPERTIES tag was "
                           "not specified.\n"),
            std::string::npos);
  TagFile &with = jvmTags("DESC: Java\nJVM_EXE: bin/java\nJVM_HOME: " + java.home() +
                          "\nJVM_PROPERTIES:\n  java.version=17\n/:\n");
  EXPECT_NE(JVMFile(with).verifyAtJVMHome(host_, "", "\"Verify\""), nullptr);
}

// The real thing: the system's JDK and the verification class that the build made.
TEST_F(JVMTest, TheSystemJDKPassesForItsOwnVersionOnly) {
  const std::string home = systemJavaHome();
  const std::string archive = std::string(QG_BIN_DIR) + "/../share/Verify.jar";
  // The test is skipped when no system JDK is found or when Verify.jar is missing from the share
  // directory beside the build's binary directory.
  if (home.empty() || !std::filesystem::exists(archive))
    GTEST_SKIP() << "no JDK here";
  std::filesystem::create_directories(temp_.file("media"));
  JVMFiles files;
  // Once a class is set, getVerifyClass below returns it instead of having the host extract its
  // archive.
  files.setVerifyClass(SString("\"" + archive + "\""), "\"Verify\"");
  // What this JDK is, told by itself.
  const std::string version = specificationVersionOf(home, archive);
  ASSERT_FALSE(version.empty());

  // The matching file asks for exactly the version the JDK reported and accepts any vendor through
  // "..." alone; the other file asks for 1.3, which this JDK is expected not to report.
  TagFile &matching = jvmTags("DESC: This JDK\nJVM_EXE: bin/java\nCLASSPATH: \"-cp \"\n"
                              "JVM_PROPERTIES:\n  java.specification.version=" +
                              version + "\n  java.vendor=...\n/:\n");
  TagFile &other = jvmTags("DESC: Another\nJVM_EXE: bin/java\nCLASSPATH: \"-cp \"\n"
                           "JVM_PROPERTIES:\n  java.specification.version=1.3\n/:\n");
  SString classpath, className;
  files.getVerifyClass(host_, classpath, className);
  EXPECT_NE(JVMFile(matching).verify(host_, SString(home), classpath, className), nullptr)
      << logText();
  EXPECT_EQ(JVMFile(other).verify(host_, SString(home), classpath, className), nullptr);
}

TEST_F(JVMTest, TheVerificationClassIsPreparedOnce) {
  JVMFiles files;
  SString classpath, className;
  // The first call has the host extract its verification archive and returns the archive path in
  // quotes.
  files.getVerifyClass(host_, classpath, className);
  EXPECT_EQ(classpath, SString("\"" + temp_.file("Verify.jar") + "\""));
  EXPECT_EQ(className, "\"Verify\"");
  // The second call finds the class already prepared, so extractions stays at 1.
  files.getVerifyClass(host_, classpath, className);
  EXPECT_EQ(host_.extractions, 1);
  // A class set by an input file is kept; without an archive both stay empty.
  JVMFiles named;
  named.setVerifyClass("\"/opt/x.jar\"", "Check");
  named.getVerifyClass(host_, classpath, className);
  EXPECT_EQ(classpath, "\"/opt/x.jar\"");
  EXPECT_EQ(className, "Check");
  host_.verifyArchive = SString();
  JVMFiles none;
  // classpath and className still hold the previous values here; both come back empty, so
  // getVerifyClass overwrites its outputs even when there is no archive.
  none.getVerifyClass(host_, classpath, className);
  EXPECT_EQ(classpath, "");
  EXPECT_EQ(className, "");
}
