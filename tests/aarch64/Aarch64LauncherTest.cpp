// The stub for 64-bit ARM, run under qemu-user on launchers that qgpack packs with
// --arch aarch64: on the same payload it must do exactly what the native stub does.
#include "payload/StubArchitecture.h"
#include "tagfile/TagFile.h"
#include "tests/process/LauncherProcessFixture.h"
#include "tests/support/FakeJava.h"

#include <clocale>
#include <filesystem>
#include <map>
#include <regex>

namespace {
namespace fs = std::filesystem;

// Only this name sends a launcher through the emulator in runFor and picks the ARM stub; any other
// architecture name runs directly on the host.
const std::string kArm = "aarch64";

std::string armStubPath() {
  return std::string(QG_BIN_DIR) + "/qglaunch-aarch64";
}

class Aarch64LauncherTest : public LauncherProcessTest {
protected:
  // The emulator is started explicitly: a binfmt registration is not there on every machine.
  void SetUp() override {
    // Each check skips rather than fails, so a machine without the emulator or the ARM stub
    // reports a skipped test; the later checks rely on qemu_ being set here.
    qemu_ = findOnPath("qemu-aarch64-static");
    if (qemu_.empty())
      GTEST_SKIP() << "qemu-aarch64-static is not installed (Debian: qemu-user-static), so "
                      "the aarch64 stub cannot run here";
    // Being found on the path is not enough: running --version proves that the emulator binary
    // actually executes on this host.
    if (runProcess(qemu_, {"--version"}).status != 0)
      GTEST_SKIP() << qemu_ << " does not run on this machine";
    if (!fs::exists(armStubPath()))
      GTEST_SKIP() << armStubPath() << " is missing (make stubs builds it)";
  }

  // Packs the entries with the stub of arch into the test directory's file name.
  std::string packFor(const std::string &arch, const std::string &name,
                      std::vector<std::string> entries) {
    // The --arch pair goes in front of the caller's entries; entries is taken by value, so the
    // caller's vector is left unchanged.
    entries.insert(entries.begin(), {"--arch", arch});
    return pack(name, entries);
  }

  // Runs a launcher file of arch: natively, or under the emulator with the same argv[0].
  ProcessResult runFor(const std::string &arch, const std::string &launcher,
                       std::vector<std::string> arguments, const ProcessOptions &options = {}) {
    if (arch != kArm)
      return run(launcher, arguments, options);
    // qemu-user takes the program to run as its first argument, and the launcher's own arguments
    // follow it unchanged.
    arguments.insert(arguments.begin(), launcher);
    return run(qemu_, arguments, options);
  }

  // Set in SetUp and used only for runs of kArm.
  std::string qemu_;
};

// Every file of a directory, by name.
std::map<std::string, std::string> filesIn(const std::string &directory) {
  // A std::map keeps the names sorted, so two extractions compare equal with one == whatever order
  // the directory iterator yields.
  std::map<std::string, std::string> files;
  for (const auto &item : fs::directory_iterator(directory))
    files[item.path().filename().string()] = readFile(item.path().string());
  return files;
}

} // namespace

TEST_F(Aarch64LauncherTest, RunsOptionsAndScriptsWithTheNativeConsoleOutput) {
  writeFile(temp_.file("launch.txt"), "DESC: Caf\\u00E9 Setup\n");
  const std::string title = "  INITIALIZE_UI\n";
  const std::string jumps = "  SET N1 = 0\n  JMP0 @N1@ SKIP\n  FOO\n  :SKIP\n  BAR\n";
  // Each case is run twice, first with the native stub and then with the ARM stub.
  struct Case {
    const char *label;
    std::string script; // empty: the bare stub, without payload
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string out;
    int status;
  } cases[] = {
      {"version", "", {"-qg:version"}, {}, "2.51\n", 0},
      {"no payload",
       "",
       {},
       {},
       "The launcher file is damaged or incomplete: it carries no file index.\n",
       255},
      // The title is cut before its first non-ASCII character in the C locale.
      {"title", title, {}, {}, "Caf\n\nInitializing Caf...\n\n", 0},
      {"UTF-8 title",
       title,
       {},
       {"LC_ALL=C.UTF-8"},
       "Caf\xc3\xa9 Setup\n\nInitializing Caf\xc3\xa9 Setup...\n\n",
       0},
      {"jumps",
       jumps,
       {},
       {},
       "Caf\nError in instructions. Invalid command (BAR).  Line number (5)\n",
       255},
      {"silent", jumps, {"-qg:silent"}, {}, "", 255},
      {"version after the payload", jumps, {"-qg:version"}, {}, "2.51\n", 0},
  };
  // The title case needs the locale in both stubs; where it is missing, it is left out.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  // Probes for C.UTF-8 by switching LC_CTYPE and restoring the saved name at once, so the test
  // process keeps its own locale.
  const bool utf8Installed = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  std::setlocale(LC_CTYPE, saved.c_str());
  bool leftOut = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // A case that sets an environment is taken to need the locale; here only the UTF-8 title sets
    // one.
    if (!utf8Installed && !c.environment.empty()) {
      leftOut = true;
      continue;
    }
    ProcessOptions options;
    options.environment = c.environment;
    // results[0] holds the native run and results[1] the ARM run.
    ProcessResult results[2];
    for (int i = 0; i < 2; ++i) {
      const std::string arch = i == 0 ? nativeArchitecture() : kArm;
      std::string launcher = arch == kArm ? armStubPath() : launcherStubPath();
      // An empty script runs the stub file itself, which is how the version and no-payload cases
      // see a launcher without payload.
      if (!c.script.empty())
        launcher =
            packScript(c.script, {"--arch", arch, "--launch-script", temp_.file("launch.txt")});
      results[i] = runFor(arch, launcher, c.arguments, options);
    }
    // Only the native run is checked against the expected text; the ARM run must simply match it,
    // so a wrong expectation is reported once.
    EXPECT_EQ(results[0].out, c.out);
    EXPECT_EQ(results[0].status, c.status);
    EXPECT_EQ(results[1].out, results[0].out);
    EXPECT_EQ(results[1].status, results[0].status);
  }
  // The skip comes after the loop, so every other case has already run and been checked.
  if (leftOut)
    GTEST_SKIP() << "the locale C.UTF-8 is not installed, so the UTF-8 title was not tried";
}

TEST_F(Aarch64LauncherTest, ExtractsThePayloadAndRunsItsInputFileAsTheNativeOneDoes) {
  writeFile(temp_.file("instructions.txt"), "INSTRUCTIONS:\n  INITIALIZE_UI\n  FOO\n/:\n");
  writeFile(temp_.file("java.jvm"), "DESC: Java\n");
  // Bytes above 0x7F and NULs, which a signed or unsigned char must not change.
  std::string archive = std::string("PK\0\3", 4);
  // Because 7 is odd, i * 7 taken as a byte runs through all 256 values in every 256 steps, so
  // each byte value, NUL and those above 0x7F included, appears many times.
  for (int i = 0; i < 70000; ++i)
    archive.push_back(static_cast<char>(i * 7));
  writeFile(temp_.file("app.jar"), archive);
  const std::vector<std::string> entries = {"--instructions", temp_.file("instructions.txt"),
                                            "--jvm",          temp_.file("java.jvm"),
                                            "--app-archive",  temp_.file("app.jar")};

  // The ARM launcher is packed once here and reused for the second pass of the loop below.
  const std::string armLauncher = packFor(kArm, "arm.bin", entries);
  // The packed launcher begins with the same leading bytes as the ARM stub, which shows that the
  // stub was placed at its front unchanged.
  EXPECT_EQ(readFile(armLauncher).substr(0, 4096), readFile(armStubPath()).substr(0, 4096));
  const ProcessResult listed =
      runProcess(std::string(QG_BIN_DIR) + "/qgpack", {"list", armLauncher});
  // rfind starts the comparison at the last "launcher type:", so only the closing lines of the
  // listing are checked.
  EXPECT_EQ(listed.out.substr(listed.out.rfind("launcher type:")),
            "launcher type: 1\nintegrity record: present\nstub architecture: aarch64\n");

  std::map<std::string, std::string> extracted[2];
  for (int i = 0; i < 2; ++i) {
    const std::string arch = i == 0 ? nativeArchitecture() : kArm;
    SCOPED_TRACE(arch);
    const std::string launcher = i == 0 ? packFor(arch, "native.bin", entries) : armLauncher;
    const std::string out = temp_.file("out-" + arch);
    // Each architecture extracts into its own new directory; create_directory returns false when
    // the directory already exists, hence the ASSERT.
    ASSERT_TRUE(fs::create_directory(out));
    ProcessOptions options;
    options.workingDirectory = out;
    ProcessResult result = runFor(arch, launcher, {"-qg:extract"}, options);
    EXPECT_EQ(result.out, "....\n");
    EXPECT_EQ(result.status, 0);
    extracted[i] = filesIn(out);

    // The extracted input file runs the extracted script.
    result = runFor(arch, launcher, {"-qg:in", "input.tag"}, options);
    EXPECT_EQ(result.out, "Error in instructions. Invalid command (FOO).  Line number (2)\n");
    EXPECT_EQ(result.status, 255);
  }
  // The extracted input file names its files relatively, so they are resolved against the working
  // directory.
  EXPECT_EQ(extracted[0]["input.tag"],
            "ACTION:  RUN_INSTRUCTIONS\nINSTRUCTIONS:  instructions.txt\nJVM:  java.jvm\n");
  EXPECT_EQ(extracted[0]["app.jar"], archive);
  // Map equality compares every file name and its full contents between the two architectures.
  EXPECT_EQ(extracted[1], extracted[0]);
}

// What a wizard sees is the same on both: the argument vector, its working directory and
// JAVA_HOME, here for a launcher reached through a link to its directory, as an installed
// product often is; its exit status becomes the launcher's.
TEST_F(Aarch64LauncherTest, LaunchGivesTheFakeJavaTheNativeArgumentVector) {
  FakeJava java(temp_.file("jre"));
  // The fake's exit status of 3 is what the launcher must return, as checked below.
  java.setExitCode(3);
  writeFile(temp_.file("java.jvm"), "DESC: Java\nJVM_HOME: " + java.home() +
                                        "\nJVM_EXE: bin/java\nCLASSPATH: \"-cp \"\n"
                                        "CLASSPATH_SEPARATOR: :\nSYSTEM: -D\nSYSTEM_SEPARATOR: =\n"
                                        "MAXIMUM_HEAP_SIZE: -Xmx\n");
  // Built with TagFile, so that each value holding double quotes is written quoted with its inner
  // quotes doubled, and reads back unchanged.
  TagFile launch;
  launch.setValue("DESC", "Product");
  launch.setValue("COMMAND", "\"@JVM_HOME@/@JVM_EXE@\" %CP%() "
                             "%SYSTEMPROP%(\"qg.launcher.file\", \"\"\"%LAUNCHER_FILE%()\"\"\") "
                             "%SYSTEMPROP%(\"qg.media.home\", \"\"\"%LAUNCHER_DIR%()\"\"\") "
                             "%SYSTEMPROP%(\"temp.dir\", \"\"\"%TEMP_DIR%()\"\"\") "
                             "%IF_EXISTS%(\"MAXIMUM_HEAP_SIZE\", \"@MAXIMUM_HEAP_SIZE@256m\") "
                             "%RUNTIME_JAVAARGS%() run");
  launch.setValue("ARCHIVE", "\"%APPLICATION_ARCHIVE%()\"");
  launch.write(SString(temp_.file("launch.txt")));
  writeFile(temp_.file("app.jar"), "PK archive");
  writeFile(temp_.file("instructions.txt"),
            "INSTRUCTIONS:\n  LAUNCH \"" + temp_.file("java.jvm") + "\" 0\n/:\n");
  ASSERT_TRUE(fs::create_directory(temp_.file("media")));
  // product is a relative link to media; the launcher is run through the link, and the expected
  // launcher file and media home keep the link's path rather than media.
  fs::create_directory_symlink("media", temp_.file("product"));
  // Blanks, UTF-8 bytes, quotes, $ and backticks must each reach Java as one unchanged argument,
  // after the command's own arguments.
  const std::vector<std::string> arguments = {"one", "two words", "caf\xc3\xa9",
                                              "it's \"$HOME\" `x`", "-console"};

  struct Seen {
    ProcessResult result;
    std::vector<std::string> arguments;
    std::string workingDirectory;
    std::string javaHome;
  } seen[2];
  for (int i = 0; i < 2; ++i) {
    const std::string arch = i == 0 ? nativeArchitecture() : kArm;
    SCOPED_TRACE(arch);
    // Clears the fake's record, so that runs() counts only this architecture's launch.
    java.clearRecord();
    packFor(arch, "media/setup.bin",
            {"--instructions", temp_.file("instructions.txt"), "--launch-script",
             temp_.file("launch.txt"), "--app-archive", temp_.file("app.jar")});
    seen[i].result = runFor(arch, temp_.file("product/setup.bin"), arguments);
    ASSERT_EQ(java.runs(), 1);
    // The archive's temporary directory has a new random name on every run.
    for (const std::string &argument : java.arguments())
      seen[i].arguments.push_back(
          std::regex_replace(argument, std::regex("/qgj[a-zA-Z0-9]{6}/"), "/qgjXXXXXX/"));
    seen[i].workingDirectory = java.workingDirectory();
    seen[i].javaHome = java.environment("JAVA_HOME");
  }
  EXPECT_EQ(seen[0].result.status, 3);
  EXPECT_EQ(seen[0].result.out, "Product\n");
  // -Xmx256m comes from the IF_EXISTS branch, since java.jvm defines MAXIMUM_HEAP_SIZE.
  EXPECT_EQ(seen[0].arguments,
            (std::vector<std::string>{"-cp", temp_.path() + "/qgjXXXXXX/app.jar",
                                      "-Dqg.launcher.file=" + temp_.file("product/setup.bin"),
                                      "-Dqg.media.home=" + temp_.file("product"), "-Dtemp.dir=/tmp",
                                      "-Xmx256m", "run", "one", "two words", "caf\xc3\xa9",
                                      "it's \"$HOME\" `x`", "-console"}));
  EXPECT_EQ(seen[0].javaHome, java.home());
  // Every field of the ARM run, including the working directory and JAVA_HOME, must equal the
  // native run's.
  EXPECT_EQ(seen[1].result.status, seen[0].result.status);
  EXPECT_EQ(seen[1].result.out, seen[0].result.out);
  EXPECT_EQ(seen[1].arguments, seen[0].arguments);
  EXPECT_EQ(seen[1].workingDirectory, seen[0].workingDirectory);
  EXPECT_EQ(seen[1].javaHome, seen[0].javaHome);
}
