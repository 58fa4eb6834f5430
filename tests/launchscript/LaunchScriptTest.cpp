// Tests of the launch script: its keys, the functions and the class path, the literals the
// launcher inserts, and the execution of a command with a recording fake Java program.
#include "launchscript/LaunchScript.h"

#include "base/LauncherException.h"
#include "base/Log.h"
#include "native/launcher/linux/Console.h"
#include "native/launcher/linux/FileSystem.h"
#include "tests/support/FakeJava.h"
#include "tests/support/SampleLaunchCommand.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Answers the script's questions from public fields that each test sets before it expands or
// executes; archiveCalls and extractions count how often the script asked for the application
// archive and for the embedded class-path archives, so tests can check that a path was taken once
// or not at all.
class FakeHost final : public LaunchScriptHost {
public:
  SString getLauncherPath() const override { return launcherPath; }
  SString getOriginalLauncherName() const override { return originalName; }
  // The directory is originalName cut at its last "/" or "\\": "/opt/media/setup.bin" gives
  // "/opt/media", and a bare name with no separator gives an empty string.
  SString getOriginalLauncherDir() const override {
    const SString::size_type separator = originalName.findLastOf("/\\");
    return separator == SString::npos ? SString() : originalName.substring(0, separator);
  }
  SString getClasspathPrepend() const override { return prepend; }
  SString getClasspathAppend() const override { return append; }
  // The argument is ignored, so launcherType alone decides; the environment test runs types 1, 0
  // and 2 and expects SET_ENV_FOR_WIZARD to apply only for 0 and 2.
  int getLauncherType(const SString &) override { return launcherType; }
  // Counted because the sample script must fetch the main archive exactly once, even though
  // ARCHIVE and the command both lead to it.
  SString getApplicationArchive() override {
    ++archiveCalls;
    return archive;
  }
  // The "/side/" prefix tells a named archive from the main one, and the name arrives as written:
  // "x\\\\app.jar" comes back as "/side/x\\\\app.jar", backslashes kept.
  SString getApplicationArchive(const SString &name) override { return "/side/" + name; }
  // Each entry of classpathArchives is appended in order, so tests fix where the embedded archives
  // fall in the class path; the counter shows that a verification command never asks for them.
  void extractClasspathArchives(StringDeque &paths) override {
    ++extractions;
    for (const std::string &path : classpathArchives)
      paths.add(SString(path));
  }
  SString getTempRoot() override { return tempRoot; }

  // launcherPath and originalName start equal; the side-file tests move originalName into a
  // temporary media directory, and the execution tests move launcherPath, which sets the working
  // directory.
  SString launcherPath = "/opt/media/setup.bin";
  SString originalName = "/opt/media/setup.bin";
  SString prepend;
  SString append;
  int launcherType = 1;
  // A fixed path lets expected class paths name the archive literally, as
  // "/tmp/qgjAAAAAA/app.jar".
  SString archive = "/tmp/qgjAAAAAA/app.jar";
  std::vector<std::string> classpathArchives;
  SString tempRoot = "/tmp";
  int archiveCalls = 0;
  int extractions = 0;
};

// The JVM file of a shipped product.
TagFile sampleJVMFile() {
  // CLASSPATH, with its trailing space, and CLASSPATH_SEPARATOR shape what CP produces ("-cp
  // a:b"); SYSTEM and SYSTEM_SEPARATOR shape SYSTEMPROP's result ("-Da.b=value").
  TagFile jvm;
  jvm.setValue("DESC", "Java Runtime Environment 1.4");
  jvm.setValue("JVM_HOME", "/opt/java/jre14");
  jvm.setValue("JVM_EXE", "bin/java");
  jvm.setValue("CLASSPATH", "-cp ");
  jvm.setValue("CLASSPATH_SEPARATOR", ":");
  jvm.setValue("SYSTEM", "-D");
  jvm.setValue("SYSTEM_SEPARATOR", "=");
  return jvm;
}

// With AUTO_SET_WORKING_DIR at 1 the command runs in the launcher's directory, and with
// DISPLAY_CONSOLE at 0 its output is captured.
TagFile sampleLaunchScript() {
  TagFile script;
  script.setValue("DESC", "Sample Product");
  script.setValue("COMMAND", kSampleCommand);
  script.setValue("ARCHIVE", "\"%APPLICATION_ARCHIVE%()\"");
  script.setValue("DISPLAY_CONSOLE", "0");
  script.setValue("AUTO_SET_WORKING_DIR", "1");
  return script;
}

// Each test gets its own log file and console file, so logText sees only that test's lines.
class LaunchScriptTest : public ::testing::Test {
protected:
  // The log goes to launch.log in the temporary directory so logText can search it; the console
  // goes to a temporary FILE so that nothing reaches the real terminal.
  void SetUp() override {
    resetLogForTesting();
    setLogFile(SString(temp_.file("launch.log")));
    console_ = std::tmpfile();
    resetConsoleForTesting(console_);
  }
  // The console is reset before its FILE is closed, so that no later write lands on a closed
  // stream.
  void TearDown() override {
    resetConsoleForTesting();
    std::fclose(console_);
    resetLogForTesting();
  }

  // The command expanded for the JVM file, with the literals as they are.
  std::string expand(const std::string &command, const TagFile &jvm, bool fromTagFile = true,
                     const std::string &archive = "") {
    // A script built from a tag file reads COMMAND and ARCHIVE, and only that kind adds the host's
    // embedded archives to CP.
    TagFile tags;
    tags.setValue("COMMAND", SString(command));
    tags.setValue("ARCHIVE", SString(archive));
    LaunchScript script(tags, true);
    // The string constructor with false as its third argument gives the verification command: the
    // same functions, but CP adds no embedded archives.
    if (!fromTagFile) {
      LaunchScript plain(SString(command), true, false);
      return plain.resolveLiterals(plain.expandCommand(host_, jvm), false).str();
    }
    // resolveLiterals with false returns the inserted literals unquoted in the text, so expected
    // strings show paths just as the host gave them.
    return script.resolveLiterals(script.expandCommand(host_, jvm), false).str();
  }
  // Returns the message of a LauncherException, or "no error" when expansion succeeds, so a
  // missing failure shows up as a plain mismatch.
  std::string expandError(const std::string &command, const TagFile &jvm,
                          const std::string &archive = "") {
    try {
      expand(command, jvm, true, archive);
    } catch (const LauncherException &e) {
      return e.getMessage().str();
    }
    return "no error";
  }
  // The log grows through the whole test, so callers search it with find and never compare it
  // whole.
  std::string logText() const { return readFile(temp_.file("launch.log")); }

  TempDir temp_;
  FakeHost host_;
  std::FILE *console_ = nullptr;
};

} // namespace

// Without the flags, DISPLAY_CONSOLE is off and AUTO_SET_WORKING_DIR is on.
TEST_F(LaunchScriptTest, ReadsItsFiveKeysWithTheirDefaults) {
  TagFile tags;
  tags.setValue("COMMAND", "run");
  tags.setValue("DESC", "Product");
  tags.setValue("ARCHIVE", "app.jar");
  const LaunchScript defaults(tags, true);
  EXPECT_EQ(defaults.getCommand(), "run");
  EXPECT_EQ(defaults.getDescription(), "Product");
  EXPECT_EQ(defaults.getArchive(), "app.jar");
  EXPECT_FALSE(defaults.isDisplayConsole());
  EXPECT_TRUE(defaults.isAutoSetWorkingDir());
  // A flag that is no number keeps its default.
  tags.setValue("DISPLAY_CONSOLE", "yes");
  tags.setValue("AUTO_SET_WORKING_DIR", "true");
  EXPECT_FALSE(LaunchScript(tags, true).isDisplayConsole());
  EXPECT_TRUE(LaunchScript(tags, true).isAutoSetWorkingDir());
  // A number other than zero, "2" here, turns a flag on; "0" turns it off.
  tags.setValue("DISPLAY_CONSOLE", "2");
  tags.setValue("AUTO_SET_WORKING_DIR", "0");
  EXPECT_TRUE(LaunchScript(tags, true).isDisplayConsole());
  EXPECT_FALSE(LaunchScript(tags, true).isAutoSetWorkingDir());
}

// BACKSLASHED and a tempRoot ending in a backslash show which values lose a trailing backslash and
// which keep it.
TEST_F(LaunchScriptTest, FunctionsGiveTheirValues) {
  TagFile jvm = sampleJVMFile();
  jvm.setValue("INIT_JAVA_HEAP", "-Xms");
  jvm.setValue("BACKSLASHED", "C:\\java\\");
  host_.tempRoot = "C:\\temp\\";
  struct Case {
    const char *command;
    const char *result;
  } cases[] = {
      {"%LAUNCHER_FILE%()", "/opt/media/setup.bin"},
      {"%LAUNCHER_DIR%()", "/opt/media"},
      // One trailing backslash goes; a trailing "/" would stay.
      {"%TEMP_DIR%()", "C:\\temp"},
      {"%APPLICATION_ARCHIVE%()", "/tmp/qgjAAAAAA/app.jar"},
      {"%APPLICATION_ARCHIVE%(\"x\\\\app.jar\")", "/side/x\\\\app.jar"},
      {"%SYSTEMPROP%(\"a.b\", \"@DESC@\")", "-Da.b=Java Runtime Environment 1.4"},
      {"%IF_EXISTS%(\"INIT_JAVA_HEAP\", \"@INIT_JAVA_HEAP@20m\")", "-Xms20m"},
      {"%IF_EXISTS%(\"NO_SUCH_KEY\", \"@NO_SUCH_KEY@20m\")", ""},
      {"%REPLACE%(\"/\", \"x\", \"a/b/c\")", "axbxc"},
      // An empty search text leaves the text as it is.
      {"%REPLACE%(\"@NO_SUCH_KEY@\", \"x\", \"a/b\")", "a/b"},
      // The text is not expanded by REPLACE; the later pass does it.
      {"%REPLACE%(\"o\", \"0\", \"@DESC@ on\")", "Java Runtime Environment 1.4 0n"},
      // Results are read again for further calls.
      {"%REPLACE%(\"X\", \"%\", \"XLAUNCHER_DIRX()\")", "/opt/media"},
      // "@" values: the first one; JVM_HOME loses a trailing backslash, others keep it.
      {"@JVM_EXE@ @BACKSLASHED@ @NO_SUCH_KEY@|", "bin/java C:\\java\\ |"},
      {"100%% x", "100% x"},
  };
  // Each command is expanded alone against the same JVM file and host.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(expand(c.command, jvm), c.result);
  }
  // JVM_HOME is the one "@" value that loses its trailing backslash: "C:\\java\\" becomes
  // "C:\\java".
  jvm.setValue("JVM_HOME", "C:\\java\\");
  EXPECT_EQ(expand("@JVM_HOME@", jvm), "C:\\java");
}

// Each message gets the "Launch script error: " prefix, and function names are case-sensitive, so
// "cp" is rejected where "CP" is known.
TEST_F(LaunchScriptTest, WrongCallsAreLaunchScriptErrors) {
  const TagFile jvm = sampleJVMFile();
  struct Case {
    const char *command;
    std::string message;
  } cases[] = {
      {"%REPLACE%(\"a\", \"b\")", "REPLACE function requires 3 arguments."},
      {"%RUNTIME_SYSTEMPROP%(\"a\")", "RUNTIME_SYSTEMPROP function takes no arguments."},
      {"%RUNTIME_JAVAARGS%(\"a\")", "RUNTIME_JAVAARGS function takes no arguments."},
      {"%SYSTEMPROP%(\"a\")", "SYSTEMPROP function requires 2 arguments."},
      {"%IF_EXISTS%(\"a\", \"b\", \"c\")", "IF_EXISTS function requires 2 arguments."},
      {"%LAUNCHER_FILE%(\"a\")", "LAUNCHER_FILE function takes 0 arguments."},
      {"%LAUNCHER_DIR%(\"a\")", "LAUNCHER_DIR function takes 0 arguments."},
      {"%APPLICATION_ARCHIVE%(\"a\", \"b\")", "APPLICATION_ARCHIVE function takes 0 arguments."},
      {"%TEMP_DIR%(\"a\")", "TEMP_DIR function takes 0 arguments."},
      {"%cp%()", "Invalid function name (cp)."},
      // The second "%" pairs with the third: the name is "% x ".
      {"100%% x %CP%()", "Invalid function name (% x )."},
      {"%CP% x", "Expected left parenthesis. (near character 4)"},
      // Positions count in the text as it stands, the values before the call included.
      {"%REPLACE%(\"a\", \"bc\", \"a\") %CP% x", "Expected left parenthesis. (near character 7)"},
  };
  // Worked position: REPLACE turns "a" into "bc", leaving "bc %CP% x"; counting from zero, "%CP%"
  // fills characters 3 to 6, and the missing parenthesis is found at character 7.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(expandError(c.command, jvm), "Launch script error: " + c.message);
  }
  // The failing command is logged before the error is raised, so the log names what could not be
  // expanded.
  EXPECT_NE(logText().find("Launch command:\n%cp%()\n"), std::string::npos) << logText();
  // After REPLACE leaves an empty result, the text is the unterminated call alone; this message
  // comes without the launch-script prefix.
  EXPECT_EQ(expandError("%REPLACE%(\"a\", \"\", \"a\")%CP%(\"x", jvm),
            "Expected double quote to end argument near 6");
}

// Each source of repeated expansion is tried in turn: an environment variable, the archive, a
// JVM-file value, and a result that would grow too long.
TEST_F(LaunchScriptTest, ExpansionsThatNeverEndFail) {
  const TagFile jvm = sampleJVMFile();
  const std::string message =
      "Launch script error: The expansion of the launch command does not terminate.";
  ::setenv("QG_SELF", "#QG_SELF#", 1);
  // QG_SELF's value is its own reference, so every environment pass gives back the same text.
  EXPECT_EQ(expandError("run #QG_SELF#", jvm), message);
  ::unsetenv("QG_SELF");
  // An archive that calls CP, whose archive calls CP, and so on.
  EXPECT_EQ(expandError("%CP%()", jvm, "%CP%()"), message);
  // LOOP's value names LOOP itself, so each "@" pass yields the same text again.
  TagFile selfish = sampleJVMFile();
  selfish.setValue("LOOP", "@LOOP@");
  EXPECT_EQ(expandError("@LOOP@", selfish), message);
  // A replacement that would pass the length bound stops there instead of building it.
  TagFile big = sampleJVMFile();
  // 1 << 20 is 1,048,576 bytes; replacing each of the 5000 "a"s with it would build about 5.2
  // billion bytes, so the expansion must fail on the bound first.
  big.setValue("BIG", SString(std::string(std::size_t{1} << 20, 'b')));
  EXPECT_EQ(expandError("%REPLACE%(\"a\", \"@BIG@\", \"" + std::string(5000, 'a') + "\")", big),
            message);
}

// "#NAME#" reads the environment only after the function and "@" passes; an unset variable gives
// an empty string.
TEST_F(LaunchScriptTest, EnvironmentReferencesAreTheLastPass) {
  const TagFile jvm = sampleJVMFile();
  ::setenv("QG_TEST_VALUE", "from env", 1);
  ::unsetenv("QG_TEST_UNSET");
  // HOME must be set when the tests run, because its value is built into the expected string.
  EXPECT_EQ(expand("[#QG_TEST_VALUE#][#QG_TEST_UNSET#][#HOME#]", jvm),
            "[from env][][" + std::string(std::getenv("HOME")) + "]");
  ::unsetenv("QG_TEST_VALUE");
}

// The class path in its order: -cp:p, .cp1, JVM_CLASSPATH, .cp, the arguments, the
// archive, the embedded archives (from a tag file only), .cp2, -cp:a.
TEST_F(LaunchScriptTest, ClasspathTakesItsElementsInOrder) {
  // The side files sit beside originalName and take their names from it: setup.bin leads to
  // setup.cp1, setup.cp and setup.cp2.
  const std::string media = temp_.file("media");
  std::filesystem::create_directory(media);
  host_.originalName = SString(media + "/setup.bin");
  // ".cp1" shows line cleanup: the "\r" goes, the blank line is skipped, and the spaces around
  // "two.jar" are trimmed.
  writeFile(media + "/setup.cp1", "one.jar\r\n\n  two.jar  \n");
  writeFile(media + "/setup.cp", "three.jar\n");
  writeFile(media + "/setup.cp2", "last.jar\n");
  host_.classpathArchives = {"/tmp/qgjBBBBBB/lib.jar"};
  TagFile jvm = sampleJVMFile();
  jvm.setValue("JVM_CLASSPATH", "jvm.jar");

  // The archive element keeps the quotes from ARCHIVE, and the embedded archive is quoted as well,
  // while the side-file names stay bare.
  EXPECT_EQ(expand("%CP%(\"arg.jar\")", jvm, true, "\"%APPLICATION_ARCHIVE%()\""),
            "-cp one.jar:two.jar:jvm.jar:three.jar:arg.jar:\"/tmp/qgjAAAAAA/app.jar\":"
            "\"/tmp/qgjBBBBBB/lib.jar\":last.jar");
  // A verification command adds no embedded archives.
  EXPECT_EQ(expand("%CP%()", jvm, false), "-cp one.jar:two.jar:jvm.jar:three.jar:last.jar");
  // One extraction across both expansions: the verification command at the line above did not ask
  // for embedded archives.
  EXPECT_EQ(host_.extractions, 1);

  // The options come first and last, each as one quoted element.
  host_.prepend = "/opt/pre.jar";
  host_.append = "/opt/post.jar";
  std::filesystem::remove(media + "/setup.cp1");
  std::filesystem::remove(media + "/setup.cp");
  std::filesystem::remove(media + "/setup.cp2");
  jvm.removeTag("JVM_CLASSPATH");
  // With the side files and JVM_CLASSPATH gone, only the host's prepend and append remain, each
  // quoted.
  EXPECT_EQ(expand("%CP%()", jvm, false), "-cp \"/opt/pre.jar\":\"/opt/post.jar\"");
  // Nothing at all gives nothing, not even the CLASSPATH text.
  host_.prepend = SString();
  host_.append = SString();
  EXPECT_EQ(expand("[%CP%()]", jvm, false), "[]");
}

// To Java an empty class-path element is the current directory, where the program runs beside
// the launcher and where anybody who may write there can put classes: an archive that is
// missing (or refused) leaves no quoted empty element behind.
TEST_F(LaunchScriptTest, AMissingArchiveLeavesNoEmptyClasspathElement) {
  // An empty archive makes the ARCHIVE value expand to a pair of quotes, which CP must drop rather
  // than keep as an element.
  host_.archive = SString();
  const std::string archive = "\"%APPLICATION_ARCHIVE%()\"";
  struct Case {
    std::vector<std::string> classpathArchives;
    std::string command;
    std::string expanded;
  } cases[] = {
      {{"/tmp/qgjBBBBBB/lib.jar"}, "%CP%()", "-cp \"/tmp/qgjBBBBBB/lib.jar\""},
      {{}, "[%CP%(\"\"\"\"\"\"\"\"\"\")]", "[]"},
      {{}, "[%CP%()]", "[]"},
  };
  // With no archives left and an argument made only of quotes, CP yields nothing at all, not even
  // "-cp ".
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    host_.classpathArchives = c.classpathArchives;
    EXPECT_EQ(expand(c.command, sampleJVMFile(), true, archive), c.expanded);
  }
}

// A leading "@" makes an option name a list file, one element per line; a missing list file logs a
// warning and adds nothing.
TEST_F(LaunchScriptTest, ClasspathOptionsCanNameAListFile) {
  writeFile(temp_.file("list"), "a.jar\nb.jar\n");
  host_.prepend = SString(std::string("@").append(temp_.file("list")));
  host_.append = SString(std::string("@").append(temp_.file("missing")));
  EXPECT_EQ(expand("%CP%()", sampleJVMFile(), false), "-cp a.jar:b.jar");
  EXPECT_NE(logText().find("WARNING: Could not find the file " + temp_.file("missing") +
                           " while building the classpath.\n"),
            std::string::npos)
      << logText();
}

// With USE_CP_ENV_VAR at 1, the class path goes to the variable named by CP_ENV_VAR instead of
// into the command.
TEST_F(LaunchScriptTest, ClasspathCanGoIntoAnEnvironmentVariable) {
  TagFile jvm = sampleJVMFile();
  jvm.setValue("USE_CP_ENV_VAR", "1");
  jvm.setValue("CP_ENV_VAR", "QG_TEST_CLASSPATH");
  host_.classpathArchives = {"/tmp/qgjBBBBBB/lib.jar"};
  host_.prepend = "/opt/pre.jar";
  // The call leaves the command; the variable holds the elements without their quotes.
  EXPECT_EQ(expand("run %CP%(\"\"\"arg.jar\"\"\") x", jvm, true, "\"%APPLICATION_ARCHIVE%()\""),
            "run  x");
  EXPECT_EQ(getEnvironment("QG_TEST_CLASSPATH"),
            "/opt/pre.jar:arg.jar:/tmp/qgjAAAAAA/app.jar:/tmp/qgjBBBBBB/lib.jar");
  EXPECT_NE(logText().find("Set env var QG_TEST_CLASSPATH to /opt/pre.jar:arg.jar:"
                           "/tmp/qgjAAAAAA/app.jar:/tmp/qgjBBBBBB/lib.jar\n\n"),
            std::string::npos)
      << logText();
  ::unsetenv("QG_TEST_CLASSPATH");

  // Without CP_ENV_VAR, the call still leaves the command and yields nothing, and an error is
  // logged.
  jvm.removeTag("CP_ENV_VAR");
  EXPECT_EQ(expand("run %CP%()", jvm), "run ");
  EXPECT_NE(logText().find("ERROR: If USE_CP_ENV_VAR is set to 1 in the jvm file, then the jvm "
                           "file should also define CP_ENV_VAR.\n"),
            std::string::npos);
}

// A ".sp" line is split at its first "=", lines without "=" and blank lines are skipped, and the
// value keeps its spaces; ".ja" lines are expanded ("@HEAP@" becomes "512m") and joined with
// spaces.
TEST_F(LaunchScriptTest, SideFilesAddPropertiesAndJavaArguments) {
  const std::string media = temp_.file("media");
  std::filesystem::create_directory(media);
  writeFile(media + "/setup.sp", "name=a=b\nno equals here\n\nx.y= spaced\n");
  writeFile(media + "/setup.ja", "-Xmx@HEAP@\n\n-verbose\n");
  TagFile jvm = sampleJVMFile();
  jvm.setValue("HEAP", "512m");
  struct Case {
    std::string original;
    const char *result;
  } cases[] = {
      {media + "/setup.bin", "[\"-Dname=a=b\" \"-Dx.y= spaced\"] [-Xmx512m -verbose]"},
      {media + "/setup", "[\"-Dname=a=b\" \"-Dx.y= spaced\"] [-Xmx512m -verbose]"},
      // A dot in a directory name starts no extension: setup.d/x would look for x.sp.
      {media + "/other.bin", "[] []"},
  };
  // "setup" without an extension finds the same files as "setup.bin", and "other.bin" finds none.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.original);
    host_.originalName = SString(c.original);
    EXPECT_EQ(expand("[%RUNTIME_SYSTEMPROP%()] [%RUNTIME_JAVAARGS%()]", jvm), c.result);
  }
}

// Anything may carry a side file's name next to the launcher: only regular files (a link to
// one counts) are read, so that a FIFO cannot stop the launch and a device cannot fill memory.
TEST_F(LaunchScriptTest, SideFilesThatAreNoRegularFilesAreSkipped) {
  // A symlink to a regular file is followed, while a FIFO, a link to /dev/zero and a directory are
  // each skipped without blocking or failing.
  const std::string media = temp_.file("media");
  std::filesystem::create_directory(media);
  host_.originalName = SString(media + "/setup.bin");
  writeFile(media + "/real.cp", "linked.jar\n");
  std::filesystem::create_symlink(media + "/real.cp", media + "/setup.cp1");
  ASSERT_EQ(::mkfifo((media + "/setup.cp").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", media + "/setup.sp");
  std::filesystem::create_directory(media + "/setup.ja");
  // Only the linked ".cp1" contributes, so the result holds one class-path element and both
  // brackets stay empty.
  EXPECT_EQ(expand("%CP%() [%RUNTIME_SYSTEMPROP%()] [%RUNTIME_JAVAARGS%()]", sampleJVMFile()),
            "-cp linked.jar [] []");
}

// A property of the .sp file is one word for Java, whatever its value holds; the .ja file
// stays raw arguments, read by the shell.
TEST_F(LaunchScriptTest, EachSidePropertyReachesJavaAsOneArgument) {
  // FakeJava records the arguments and environment the program receives, so the test sees the
  // words after the shell has parsed the command.
  const std::string home = temp_.file("jre");
  FakeJava java(home);
  const std::string media = temp_.file("media");
  std::filesystem::create_directory(media);
  // The "@JVM_HOME@" inside ".sp" is expanded, while "$(x)", ";", the quotes and the trailing
  // backslash reach Java untouched within one argument.
  writeFile(media + "/setup.sp", "qg.value=two words $(x);y\nqg.home=@JVM_HOME@ \"q\" \\\n");
  writeFile(media + "/setup.ja", "-Da=1 -Db=2\n");
  host_.launcherPath = SString(media + "/setup.bin");
  host_.originalName = host_.launcherPath;
  TagFile jvm = sampleJVMFile();
  jvm.setValue("JVM_HOME", SString(home));
  LaunchScript script(SString("\"@JVM_HOME@/@JVM_EXE@\" %RUNTIME_SYSTEMPROP%() "
                              "%RUNTIME_JAVAARGS%()"),
                      true, false);
  // Execution returns the program's exit status, here 0.
  EXPECT_EQ(script.execute(host_, jvm, nullptr, false), 0);
  // The ".ja" line "-Da=1 -Db=2" is split by the shell into two arguments, unlike a ".sp"
  // property.
  EXPECT_EQ(java.arguments(),
            (std::vector<std::string>{"-Dqg.value=two words $(x);y",
                                      "-Dqg.home=" + home + " \"q\" \\", "-Da=1", "-Db=2"}));
}

// Side files go into the command: one that another user could have written is not read.
TEST_F(LaunchScriptTest, SideFilesOthersCouldWriteAreIgnored) {
  // The temporary root is set to 0755, so the only modes that vary are those each case sets on the
  // media directory or the file.
  const std::string media = temp_.file("media");
  std::filesystem::create_directory(media);
  ::chmod(temp_.path().c_str(), 0755);
  writeFile(media + "/setup.ja", "-Dx=1;id>/tmp/owned;#\n");
  writeFile(media + "/setup.cp", "planted.jar\n");
  host_.originalName = SString(media + "/setup.bin");
  struct Case {
    const char *label;
    std::string path;
    mode_t mode;
  } cases[] = {
      {"directory writable by others", media, 0777},
      {"file writable by others", media + "/setup.ja", 0666},
  };
  // Both modes are reset before each case, so a case sees only its own group- and other-write bit.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ::chmod(media.c_str(), 0755);
    ::chmod((media + "/setup.ja").c_str(), 0644);
    ::chmod(c.path.c_str(), c.mode);
    // The refused ".ja" file yields nothing, and the log names it with its mode details after the
    // opening parenthesis.
    EXPECT_EQ(expand("[%RUNTIME_JAVAARGS%()]", sampleJVMFile()), "[]");
    EXPECT_NE(logText().find("WARNING: Ignoring side file not owned by a trusted user: " + media +
                             "/setup.ja ("),
              std::string::npos)
        << logText();
  }
  ::chmod(media.c_str(), 0755);
  ::chmod((media + "/setup.ja").c_str(), 0644);
  // Once the modes are restored, the same files are read again; the text is inserted as it stands,
  // and ".cp" is read as well.
  EXPECT_EQ(expand("[%RUNTIME_JAVAARGS%()] %CP%()", sampleJVMFile()),
            "[-Dx=1;id>/tmp/owned;#] -cp planted.jar");
}

// Paths the launcher puts into a command are data: the macro passes never read them, and
// the shell receives them exactly, whatever characters they hold.
TEST_F(LaunchScriptTest, InsertedPathsReachTheProgramExactly) {
  // The directory name holds shell syntax, quotes, a backslash and every macro marker, so any
  // reading of an inserted path would change the arguments.
  const std::string odd = temp_.file("a b$HOME`id`\"q\"\\x%CP%()@JVM_EXE@#HOME#");
  std::filesystem::create_directories(odd + "/bin");
  FakeJava java(odd);
  const std::string media = temp_.file("m$(echo no)");
  std::filesystem::create_directory(media);
  host_.launcherPath = SString(media + "/setup.bin");
  host_.originalName = host_.launcherPath;
  host_.tempRoot = SString(odd);
  TagFile jvm = sampleJVMFile();
  jvm.setValue("JVM_HOME", SString(odd));
  jvm.setValue("JVM_FILE", SString(media + "/saved.jvm"));
  LaunchScript script(SString("\"@JVM_HOME@/@JVM_EXE@\" \"%TEMP_DIR%()\" \"%LAUNCHER_DIR%()\" "
                              "\"%LAUNCHER_FILE%()\" \"@JVM_FILE@\""),
                      true, false);
  // Each quoted insertion must arrive as exactly one argument, equal to the path the host or JVM
  // file gave.
  EXPECT_EQ(script.execute(host_, jvm, nullptr, false), 0);
  EXPECT_EQ(java.arguments(),
            (std::vector<std::string>{odd, media, media + "/setup.bin", media + "/saved.jvm"}));
}

// The full sample: class path, properties, ".sp" extras, heap option, then the launcher's own
// arguments, each as one word.
TEST_F(LaunchScriptTest, SampleScriptStartsTheJVMWithItsFullCommandLine) {
  const std::string home = temp_.file("jre14");
  FakeJava java(home);
  const std::string media = temp_.file("media");
  std::filesystem::create_directory(media);
  writeFile(media + "/setup.sp", "qg.extra=yes\n");
  host_.launcherPath = SString(media + "/setup.bin");
  host_.originalName = host_.launcherPath;
  host_.tempRoot = SString(temp_.path());
  TagFile jvm = sampleJVMFile();
  jvm.setValue("JVM_HOME", SString(home));
  jvm.setValue("JVM_FILE", SString(temp_.file("qgjSAVED")));
  jvm.setValue("JVM_TEMP", "0");
  jvm.setValue("INITIAL_HEAP_SIZE", "-Xms");
  LaunchScript script(sampleLaunchScript(), true);
  StringDeque extra;
  extra.add("-silent");
  // This argument must reach Java as one word with its quotes, "$HOME", backticks and backslash
  // intact.
  extra.add("a \"quoted\" $HOME `x` \\ arg");

  EXPECT_EQ(script.execute(host_, jvm, &extra, false), 0);
  EXPECT_EQ(java.arguments(),
            (std::vector<std::string>{
                "-cp", "/tmp/qgjAAAAAA/app.jar", "-Dtemp.dir=" + temp_.path(),
                "-Dqg.jvm.home=" + home, "-Djava.compiler=NONE", "-Dqg.jvm.temp=0",
                "-Dqg.media.home=" + media, "-Dqg.launcher.file=" + media + "/setup.bin",
                "-Dqg.jvm.file=" + temp_.file("qgjSAVED"), "-Dqg.external.home=" + media,
                "-Dqg.extra=yes", "-Xms64m", "run", "-silent", "a \"quoted\" $HOME `x` \\ arg"}));
  // AUTO_SET_WORKING_DIR at 1 runs the command in the launcher's directory.
  EXPECT_EQ(java.workingDirectory(), media);
  // Although ARCHIVE and the command both use the archive, the host is asked only once.
  EXPECT_EQ(host_.archiveCalls, 1);
}

TEST_F(LaunchScriptTest, ExecutionSetsTheEnvironmentAndLogsWhatItRan) {
  const std::string home = temp_.file("jvm");
  FakeJava java(home);
  const std::string media = temp_.file("media");
  std::filesystem::create_directory(media);
  host_.launcherPath = SString(media + "/setup.bin");
  TagFile jvm = sampleJVMFile();
  jvm.setValue("JVM_HOME", SString(home));
  // Entries are trimmed around the name and around the value; a name without "=" is set to empty,
  // and so is "QG_WIZARD_C=".
  jvm.addValue("SET_ENV_FOR_WIZARD", "  QG_WIZARD_A = one  ");
  jvm.addValue("SET_ENV_FOR_WIZARD", "QG_WIZARD_B");
  jvm.addValue("SET_ENV_FOR_WIZARD", "QG_WIZARD_C=");
  const char *const command = "\"@JVM_HOME@/@JVM_EXE@\"; echo out; echo err >&2; exit 7";
  // The variables are unset before each run, so every launcher type starts from the same
  // environment.
  for (const int type : {1, 0, 2}) {
    SCOPED_TRACE(type);
    for (const char *name : {"QG_WIZARD_A", "QG_WIZARD_B", "QG_WIZARD_C", "JAVA_HOME"})
      ::unsetenv(name);
    host_.launcherType = type;
    LaunchScript script(SString(command), true, false);
    // The command's last exit status, 7, is returned by execute.
    EXPECT_EQ(script.execute(host_, jvm, nullptr, false), 7);
    EXPECT_EQ(java.environment("JAVA_HOME"), home);
    // An unset JAVA_HOME comes back set and empty.
    EXPECT_EQ(getEnvironment("JAVA_HOME"), "");
    // Execution sets JAVA_HOME for the program and then leaves it set but empty, since it was
    // unset before the run.
    EXPECT_NE(std::getenv("JAVA_HOME"), nullptr);
    const bool applied = type != 1;
    EXPECT_EQ(java.environment("QG_WIZARD_A"), applied ? "one" : "(unset)");
    EXPECT_EQ(java.environment("QG_WIZARD_B"), applied ? "" : "(unset)");
    EXPECT_EQ(java.environment("QG_WIZARD_C"), applied ? "" : "(unset)");
    // Without a console, standard output and standard error are captured separately.
    EXPECT_EQ(script.getCapturedOutput(), "out\n");
    EXPECT_EQ(script.getCapturedError(), "err\n");
  }
  // The log records the expanded command, the working directory and both captured streams.
  EXPECT_NE(logText().find("Executing launch script command: \"" + home +
                           "/bin/java\"; echo out; "
                           "echo err >&2; exit 7 in working directory " +
                           media +
                           "\nOutput from the launch script execution\nStdOut:\nout\n\n"
                           "ErrOut:\nerr\n\n"),
            std::string::npos)
      << logText();
  for (const char *name : {"QG_WIZARD_A", "QG_WIZARD_B", "QG_WIZARD_C", "JAVA_HOME"})
    ::unsetenv(name);
}

// DISPLAY_CONSOLE at 1 lets the output go out directly, so nothing is captured or logged as
// output, and with AUTO_SET_WORKING_DIR at 0 the command runs in the current directory.
TEST_F(LaunchScriptTest, AConsoleGetsTheOutputAndNothingIsCaptured) {
  const std::string media = temp_.file("media");
  std::filesystem::create_directory(media);
  const std::string here = std::filesystem::current_path().string();
  TagFile tags;
  tags.setValue("COMMAND", SString("pwd > " + temp_.file("cwd")));
  tags.setValue("DISPLAY_CONSOLE", "1");
  tags.setValue("AUTO_SET_WORKING_DIR", "0");
  LaunchScript console(tags, true);
  EXPECT_EQ(console.execute(host_, sampleJVMFile(), nullptr, false), 0);
  EXPECT_EQ(readFile(temp_.file("cwd")), here + "\n");
  EXPECT_NE(logText().find(" in current working directory\n"), std::string::npos);
  EXPECT_EQ(logText().find("Output from the launch script execution"), std::string::npos);

  // forceConsole has the same effect for a script that would capture.
  host_.launcherPath = SString(media + "/setup.bin");
  LaunchScript forced(SString("echo shown"), true, false);
  // forceConsole gives the console behaviour to a script that would otherwise capture, even with a
  // launcherPath that would set a working directory.
  forced.execute(host_, sampleJVMFile(), nullptr, /*forceConsole=*/true);
  EXPECT_EQ(forced.getCapturedOutput(), "");
  EXPECT_EQ(logText().find("Output from the launch script execution"), std::string::npos);
}

// Without a COMMAND the arguments given to the launcher must not become the command.
TEST_F(LaunchScriptTest, AScriptWithoutACommandLaunchesNothing) {
  const std::string planted = temp_.file("planted");
  StringDeque arguments;
  arguments.add(SString("touch"));
  arguments.add(SString(planted));
  // An absent COMMAND, a blank one, and one that expands to nothing (no ".ja" file exists) are all
  // refused.
  for (const char *command : {"", "  ", "%RUNTIME_JAVAARGS%()"}) {
    SCOPED_TRACE(command);
    TagFile tags;
    if (*command)
      tags.setValue("COMMAND", SString(command));
    LaunchScript script(tags, true);
    // Execution must throw before anything runs; the launcher's arguments, "touch" and a path,
    // must never run as a command.
    try {
      script.execute(host_, sampleJVMFile(), &arguments, false);
      ADD_FAILURE() << "no error";
    } catch (const LauncherException &e) {
      EXPECT_EQ(e.getMessage(), "The launch script has no COMMAND: there is nothing to launch.");
    }
    // The file that the arguments would create must not exist after the refusal.
    EXPECT_FALSE(std::filesystem::exists(planted));
  }
}
