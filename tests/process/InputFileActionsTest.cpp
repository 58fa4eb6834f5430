// The input-file actions of the built launcher, as another program drives them: the result
// lines on standard output, the error texts, the log, and a run from extracted files.
#include "tests/process/LauncherProcessFixture.h"
#include "tests/support/FakeJava.h"
#include "tests/support/SystemJava.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A verification class path whose quoted part has text after it ("a" b once the tag reader
// has read it): the verification command cannot be expanded.
const std::string kUnexpandableClasspath = "\"\"\"a\"\" b\"";

class InputFileActionsTest : public LauncherProcessTest {
protected:
  void SetUp() override { writeFile(temp_.file("launch.txt"), "DESC: Product\n"); }

  // A bare stub: an input file needs no payload.
  std::string input(const std::string &text) {
    writeFile(temp_.file("input.tag"), text);
    return temp_.file("input.tag");
  }
  std::string verifyClassKeys() const {
    return "VERIFY_CLASSPATH: \"\"\"" + verifyArchivePath() + "\"\"\"\nVERIFY_CLASS_NAME: Verify\n";
  }
  ProcessResult runInput(const std::string &text, std::vector<std::string> before = {},
                         const ProcessOptions &options = {}) {
    before.push_back("-qg:in");
    before.push_back(input(text));
    return run(launcherStubPath(), before, options);
  }
};

} // namespace

TEST_F(InputFileActionsTest, SearchWritesTheMatchAndLeavesItsFileToTheCaller) {
  FakeJava java(temp_.file("jdk"));
  java.setProperty("qg.fake.version", "17");
  const std::string jvmFile =
      writeFakeJVMFile(temp_.file("fake.jvm"), "17", "PATH_HINT: " + java.home() + "\n");
  const ProcessResult result =
      runInput("ACTION: SEARCH\nJVM: " + jvmFile + "\n" + verifyClassKeys(), {"-qg:silent"});
  EXPECT_EQ(result.status, 0);
  const std::regex lines("1\n" + java.home() + "\n(" + temp_.path() + "/qgj[a-zA-Z0-9]{6})\n");
  std::smatch found;
  ASSERT_TRUE(std::regex_match(result.out, found, lines)) << result.out;
  const std::string saved = readFile(found[1]);
  EXPECT_NE(saved.find("JVM_HOME:  " + java.home() + "\n"), std::string::npos) << saved;
  std::filesystem::remove(found[1].str());

  // Nothing found: the only line is 0; without silent mode the title comes first.
  const std::string nothing = writeFakeJVMFile(temp_.file("none.jvm"), "99");
  const std::string text = "ACTION: SEARCH\nJVM: " + nothing + "\n" + verifyClassKeys();
  EXPECT_EQ(runInput(text, {"-qg:silent"}).out, "0\n");
  writeFile(temp_.file("titled.tag"), text + "LAUNCHSCRIPT: " + temp_.file("launch.txt") + "\n");
  const ProcessResult titled = run(launcherStubPath(), {"-qg:in", temp_.file("titled.tag")});
  EXPECT_EQ(titled.out, "Product\n0\n");
  EXPECT_EQ(titled.status, 0);
}

TEST_F(InputFileActionsTest, VerifyJVMWritesOneOrZero) {
  FakeJava java(temp_.file("jdk"));
  java.setProperty("qg.fake.version", "17");
  const std::string jvmFile = writeFakeJVMFile(temp_.file("fake.jvm"), "17");
  const std::string keys =
      "ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: " + jvmFile + "\n" + verifyClassKeys();
  EXPECT_EQ(runInput(keys + "VERIFY_JVM_HOME: " + java.home() + "\n").out, "1\n");
  EXPECT_EQ(runInput(keys + "VERIFY_JVM_HOME: " + temp_.file("none") + "\n").out, "0\n");
  // The JVM file on disk is not written back.
  EXPECT_EQ(readFile(jvmFile).find("JVM_HOME"), std::string::npos);

  // Without its home the action does nothing but log the error; the status is 255.
  const ProcessResult missing = runInput(keys + "LOGFILE: " + temp_.file("run.log") + "\n");
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.status, 255);
  EXPECT_NE(
      readFile(temp_.file("run.log"))
          .find("ERROR: TO execute the VERIFY_JVM action, you must also provide values in the "
                "input file for VERIFY_JVM_FILE and VERIFY_JVM_HOME.\n"),
      std::string::npos);
}

TEST_F(InputFileActionsTest, InstallJVMRunsTheInstallerAndWritesTheJVMFile) {
  const std::string destination = temp_.file("dest dir");
  std::filesystem::create_directory(destination);
  writeFile(temp_.file("install.sh"), "printf 'DESC: Installed\\nJVM_EXE: bin/java\\n' > jvm\n");
  const ProcessResult result =
      runInput("ACTION: INSTALL_JVM\nINSTALL_JVM_EXE: sh " + temp_.file("install.sh") +
               "\nINSTALL_JVM_DEST: " + destination + "\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, destination + "/jvm\n");
  EXPECT_EQ(readFile(destination + "/jvm"),
            "DESC:  Installed\nJVM_EXE:  bin/java\nJVM_HOME:  " + destination +
                "\nJVM_FILE:  " + destination + "/jvm\nJVM_TEMP:  0\n");
  // Without a destination nothing happens at all.
  const ProcessResult none = runInput("ACTION: INSTALL_JVM\nINSTALL_JVM_EXE: false\n");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

TEST_F(InputFileActionsTest, BadInputFilesAreReportedWithTheInputFilePrefix) {
  const std::string invalid = "Invalid action in input file: search";
  const ProcessResult lower = runInput("ACTION: search\n");
  EXPECT_EQ(lower.status, 255);
  EXPECT_EQ(lower.out,
            invalid + "\nCould not load the input file." + invalid + "\n" + invalid + "\n");
  const ProcessResult syntax = runInput("ACTION SEARCH\n");
  EXPECT_EQ(syntax.out, "Could not load the input file.Syntax error in " + temp_.file("input.tag") +
                            " at line 1 ==> Missing colon at the end of the tag name.\nSyntax "
                            "error in " +
                            temp_.file("input.tag") +
                            " at line 1 ==> Missing colon at the end of the tag name.\n");
  // A JVM file named for a role that fails to load is printed once more before the prefix.
  const ProcessResult role = runInput("ACTION: SEARCH\nJVM: " + temp_.file("missing.jvm") + "\n");
  const std::string loading =
      "Error loading JVM file.Unable to load input file: " + temp_.file("missing.jvm");
  EXPECT_EQ(role.out,
            loading + "\nCould not load the input file." + loading + "\n" + loading + "\n");

  // The files that an action reads: the JVM file to verify, and the "jvm" file that the
  // installer should have left.
  std::filesystem::create_directory(temp_.file("dest"));
  struct Case {
    std::string keys;
    std::string missing;
  } cases[] = {
      {"ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: " + temp_.file("missing.jvm") +
           "\nVERIFY_JVM_HOME: " + temp_.path() + "\n",
       temp_.file("missing.jvm")},
      {"ACTION: INSTALL_JVM\nINSTALL_JVM_EXE: true\nINSTALL_JVM_DEST: " + temp_.file("dest") + "\n",
       temp_.file("dest/jvm")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    const ProcessResult result = runInput(c.keys);
    const std::string text = "Unable to load input file: " + c.missing;
    EXPECT_EQ(result.out, "Could not load the input file." + text + "\n" + text + "\n");
    EXPECT_EQ(result.status, 255);
  }
}

// A search that raises writes no result: SEARCH says so with the not-found text and the
// reason, and ends normally; FIND_JVM in a script says the same and the run ends.
TEST_F(InputFileActionsTest, ASearchThatRaisesWritesNoResult) {
  FakeJava java(temp_.file("jdk"));
  java.setProperty("qg.fake.version", "17");
  const std::string jvmFile =
      writeFakeJVMFile(temp_.file("fake.jvm"), "17", "PATH_HINT: " + java.home() + "\n");
  // A class path with text after its quotes cannot be expanded.
  const std::string keys =
      "JVM: " + jvmFile + "\nVERIFY_CLASSPATH: " + kUnexpandableClasspath +
      "\nVERIFY_CLASS_NAME: Verify\nSHOW_FAIL_MSG: 1\nLOGFILE: " + temp_.file("run.log") + "\n";
  const std::string reason = "Launch script error: Expected right parenthesis. (near character 23)";
  const std::string notFound = "A suitable JVM could not be found. Please run the program again "
                               "using the option -qg:javahome <JAVA HOME DIR> " +
                               reason;
  const ProcessResult search = runInput("ACTION: SEARCH\n" + keys);
  EXPECT_EQ(search.out, notFound + "\n");
  EXPECT_EQ(search.status, 0);
  EXPECT_NE(readFile(temp_.file("run.log")).find("\nERROR: " + notFound + "\n"), std::string::npos);
  EXPECT_EQ(java.runs(), 0);

  writeFile(temp_.file("find.txt"), "INSTRUCTIONS:\n  FIND_JVM 0 1\n/:\n");
  std::filesystem::remove(temp_.file("run.log"));
  const ProcessResult script =
      runInput("ACTION: RUN_INSTRUCTIONS\nINSTRUCTIONS: " + temp_.file("find.txt") + "\n" + keys);
  EXPECT_EQ(script.out, notFound + "\n" + reason + "\n");
  EXPECT_EQ(script.status, 255);
  const std::string log = readFile(temp_.file("run.log"));
  EXPECT_TRUE(log.ends_with("\nERROR: " + notFound + "\nERROR: " + reason + "\n")) << log;
}

TEST_F(InputFileActionsTest, TheNameMayBeQuotedAndTheInputFileChoosesTheLog) {
  input("ACTION: SEARCH\n");
  ProcessResult quoted = run(launcherStubPath(), {"-qg:log", temp_.file("first.log"), "-qg:in",
                                                  "\"" + temp_.file("input.tag") + "\""});
  EXPECT_EQ(quoted.status, 0);
  EXPECT_EQ(quoted.out, "0\n");
  // The log named on the command line gets the lines up to the input file, which has none
  // of its own: later lines are not logged.
  const std::string log = readFile(temp_.file("first.log"));
  EXPECT_NE(log.find("Loading input file \"" + temp_.file("input.tag") + "\"\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Finding a JVM"), std::string::npos) << log;

  input("ACTION: SEARCH\nLOGFILE: " + temp_.file("second.log") + "\n");
  run(launcherStubPath(), {"-qg:log", temp_.file("first.log"), "-qg:in", temp_.file("input.tag")});
  // The second file gets no separator of its own.
  EXPECT_EQ(readFile(temp_.file("second.log")).rfind("Finding a JVM\n", 0), 0u);
}

// -qg:extract writes a directory from which -qg:in input.tag runs the same instructions.
TEST_F(InputFileActionsTest, ExtractedFilesRunTheSameInstructions) {
  FakeJava java(temp_.file("jdk"));
  java.setProperty("qg.fake.version", "17");
  const std::string jvmFile =
      writeFakeJVMFile(temp_.file("fake.jvm"), "17", "PATH_HINT: " + java.home() + "\n");
  writeFile(temp_.file("launch.txt"),
            "DESC: Product\nCOMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" from-disk\"\n");
  const std::string launcher =
      packScript("  FIND_JVM 0 0\n  JMP0 @N1@ NONE\n  LAUNCH @S2@ 0\n  :NONE\n",
                 {"--launch-script", temp_.file("launch.txt"), "--jvm", jvmFile, "--verify-archive",
                  verifyArchivePath()});
  const std::string out = temp_.file("out");
  std::filesystem::create_directory(out);
  ProcessOptions options;
  options.workingDirectory = out;
  ASSERT_EQ(run(launcher, {"-qg:extract"}, options).status, 0);
  // Take the extracted files from disk: change the launch script there, and the run shows it.
  writeFile(out + "/launch.txt",
            "DESC: Product\nCOMMAND: \"\"\"@JVM_HOME@/@JVM_EXE@\"\" from-disk\"\n");
  const ProcessResult result = run(launcher, {"-qg:in", "input.tag", "x"}, options);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(java.arguments(), (std::vector<std::string>{"from-disk", "x"}));
}

// The real thing: the system's JDK found by JAVA_HOME, by PATH and by a path hint, through
// FIND_JVM and the SEARCH action, and refused for a version it is not.
TEST_F(InputFileActionsTest, TheSystemJDKIsFoundByEveryHintAndOnlyForItsVersion) {
  const std::string home = systemJavaHome();
  if (home.empty())
    GTEST_SKIP() << "no JDK here";
  const std::string version = specificationVersionOf(home, verifyArchivePath());
  const auto jvmFile = [&](const std::string &name, const std::string &wanted,
                           const std::string &hints) {
    writeFile(temp_.file(name), "DESC: Java " + wanted +
                                    "\nJVM_EXE: bin/java\nCLASSPATH: \"-cp \"\nJVM_PROPERTIES:\n  "
                                    "java.specification.version=" +
                                    wanted + "\n/:\n" + hints);
    return temp_.file(name);
  };
  struct Case {
    const char *label;
    std::string jvmFile;
    std::vector<std::string> environment;
    std::string home;
  } cases[] = {
      {"JAVA_HOME",
       jvmFile("env.jvm", version, "PLATFORM_HINT: JAVA_HOME\n"),
       {"JAVA_HOME=" + home},
       home},
      {"PATH",
       jvmFile("path.jvm", version, ""),
       {"PATH=" + home + "/bin:/usr/bin:/bin"},
       home + "/"},
      {"path hint", jvmFile("hint.jvm", version, "PATH_HINT: " + home + "\n"), {}, home},
      {"another version", jvmFile("other.jvm", "1.3", "PATH_HINT: " + home + "\n"), {}, ""},
  };
  // The instruction script finds it too, and launches what it found.
  writeFile(temp_.file("launch.txt"),
            "DESC: Product\nDISPLAY_CONSOLE: 1\nCOMMAND: \"echo found \"\"@JVM_HOME@\"\"\"\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ProcessOptions options;
    options.environment = c.environment;
    const std::string launcher =
        packScript("  FIND_JVM 0 0\n  JMP0 @N1@ NONE\n  LAUNCH @S2@ 0\n  :NONE\n",
                   {"--launch-script", temp_.file("launch.txt"), "--jvm", c.jvmFile,
                    "--verify-archive", verifyArchivePath()});
    EXPECT_EQ(run(launcher, {}, options).out,
              "Product\n" + (c.home.empty() ? "" : "found " + c.home + "\n"));
    const ProcessResult result =
        runInput("ACTION: SEARCH\nJVM: " + c.jvmFile + "\n" + verifyClassKeys(), {}, options);
    if (c.home.empty()) {
      EXPECT_EQ(result.out, "0\n");
      continue;
    }
    EXPECT_EQ(result.out.substr(0, 2 + c.home.size() + 1), "1\n" + c.home + "\n") << result.out;
    const std::string saved =
        result.out.substr(2 + c.home.size() + 1, result.out.size() - 3 - c.home.size() - 1);
    EXPECT_TRUE(std::filesystem::exists(saved)) << saved;
    std::filesystem::remove(saved);
  }

  // The sample product's JVM file finds a JDK of a version it accepts where such JDKs
  // usually live, and leaves its saved JVM file to the caller.
  if (std::atoi(version.c_str()) < 17)
    return;
  const std::string sample =
      "ACTION: SEARCH\nJVM: " + std::string(QG_SOURCE_DIR) + "/samples/hello/java.jvm\n";
  const ProcessResult result = runInput(sample + verifyClassKeys(), {"-qg:silent"});
  EXPECT_EQ(result.status, 0);
  std::smatch found;
  ASSERT_TRUE(std::regex_match(result.out, found, std::regex("1\n(/[^\n]+)\n(/[^\n]+)\n")))
      << result.out;
  const std::string jdk = found[1], saved = found[2];
  EXPECT_EQ(::access((jdk + "/bin/java").c_str(), X_OK), 0) << jdk;
  const std::string text = readFile(saved);
  EXPECT_NE(text.find("\nJVM_HOME:  " + jdk + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nJVM_FILE:  " + saved + "\n"), std::string::npos) << text;
  std::filesystem::remove(saved);
}

// The whole disk, for real: fake JVMs placed outside /tmp, which the search never enters.
TEST_F(InputFileActionsTest, SearchAllWalksTheWholeDisk) {
  TempDir outside = TempDir::in("/var/tmp");
  FakeJava first(outside.file("one/jdk"));
  FakeJava second(outside.file("two/jdk"));
  first.setProperty("qg.fake.version", "disk");
  second.setProperty("qg.fake.version", "disk");
  const std::string jvmFile = writeFakeJVMFile(temp_.file("disk.jvm"), "disk");
  const std::string keys =
      "ACTION: SEARCH_ALL\nJVM: " + jvmFile + "\nLOGFILE: " + temp_.file("run.log") + "\n";
  const ProcessResult result = runInput(keys + verifyClassKeys());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(temp_.file("run.log")).find("------------------\nFinding all matching JVMs\n"),
            0u);
  const std::regex lines("2\n(" + outside.path() + "/(one|two)/jdk)\n" + temp_.path() +
                         "/qgj[a-zA-Z0-9]{6}\n(" + outside.path() + "/(one|two)/jdk)\n" +
                         temp_.path() + "/qgj[a-zA-Z0-9]{6}\n");
  std::smatch found;
  ASSERT_TRUE(std::regex_match(result.out, found, lines)) << result.out;
  EXPECT_NE(found[1], found[3]);
  for (const auto &item : std::filesystem::directory_iterator(temp_.path()))
    if (item.path().filename().string().rfind("qgj", 0) == 0)
      std::filesystem::remove(item.path());

  // The first candidate cannot be verified with a class path that cannot be expanded: the
  // failure is told when asked, logged, and the count is 0.
  const std::string text = "Unable to search for all JVMs.Launch script error: Expected right "
                           "parenthesis. (near character 23)";
  const ProcessResult failed =
      runInput(keys + "SHOW_FAIL_MSG: 1\nVERIFY_CLASSPATH: " + kUnexpandableClasspath +
               "\nVERIFY_CLASS_NAME: Verify\n");
  EXPECT_EQ(failed.status, 0);
  EXPECT_EQ(failed.out, text + "\n0\n");
  EXPECT_TRUE(readFile(temp_.file("run.log")).ends_with("\nERROR: " + text + "\n"));
}
