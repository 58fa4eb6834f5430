// The stubs for other architectures, each run under qemu-user on launchers that qgpack packs
// here with --arch NAME: on the same payload each must do exactly what the native stub does.
// On s390x, which is big-endian, this also proves that its digests and its reading of the
// file are those of the native stub.
#include "payload/LauncherFile.h"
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

// A cross stub and the qemu-user emulator that runs it.
struct CrossStub {
  const char *architecture;
  const char *qemu;
};

// Test names and messages show the architecture.
void PrintTo(const CrossStub &stub, std::ostream *out) {
  *out << stub.architecture;
}

const CrossStub kCrossStubs[] = {
    {"aarch64", "qemu-aarch64-static"}, {"armhf", "qemu-arm-static"},
    {"i386", "qemu-i386-static"},       {"ppc64el", "qemu-ppc64le-static"},
    {"s390x", "qemu-s390x-static"},     {"riscv64", "qemu-riscv64-static"},
};

class CrossLauncherTest : public LauncherProcessTest,
                          public testing::WithParamInterface<CrossStub> {
protected:
  // The emulator is started explicitly: a binfmt registration is not there on every machine.
  void SetUp() override {
    cross_ = GetParam().architecture;
    qemu_ = findOnPath(GetParam().qemu);
    if (qemu_.empty())
      GTEST_SKIP() << GetParam().qemu << " is not installed (Debian: qemu-user-static), so "
                   << "the " << cross_ << " stub cannot run here";
    if (runProcess(qemu_, {"--version"}).status != 0)
      GTEST_SKIP() << qemu_ << " does not run on this machine";
    if (!fs::exists(crossStubPath()))
      GTEST_SKIP() << crossStubPath() << " is missing (make stubs builds it)";
  }

  std::string crossStubPath() const { return std::string(QG_BIN_DIR) + "/qglaunch-" + cross_; }

  // The architectures a case runs on: first the native one, then the cross one.
  std::string architecture(int i) const { return i == 0 ? nativeArchitecture() : cross_; }

  // Packs the entries with the stub of arch into the test directory's file name.
  std::string packFor(const std::string &arch, const std::string &name,
                      std::vector<std::string> entries) {
    entries.insert(entries.begin(), {"--arch", arch});
    return pack(name, entries);
  }

  // Runs a launcher file of arch: natively, or under the emulator with the same argv[0].
  ProcessResult runFor(const std::string &arch, const std::string &launcher,
                       std::vector<std::string> arguments, const ProcessOptions &options = {}) {
    if (arch != cross_)
      return run(launcher, arguments, options);
    arguments.insert(arguments.begin(), launcher);
    return run(qemu_, arguments, options);
  }

  std::string cross_;
  std::string qemu_;
};

// Every file of a directory, by name.
std::map<std::string, std::string> filesIn(const std::string &directory) {
  std::map<std::string, std::string> files;
  for (const auto &item : fs::directory_iterator(directory))
    files[item.path().filename().string()] = readFile(item.path().string());
  return files;
}

} // namespace

TEST_P(CrossLauncherTest, RunsOptionsAndScriptsWithTheNativeConsoleOutput) {
  writeFile(temp_.file("launch.txt"), "DESC: Caf\\u00E9 Setup\n");
  const std::string title = "  INITIALIZE_UI\n";
  const std::string jumps = "  SET N1 = 0\n  JMP0 @N1@ SKIP\n  FOO\n  :SKIP\n  BAR\n";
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
  const bool utf8Installed = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  std::setlocale(LC_CTYPE, saved.c_str());
  bool leftOut = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    if (!utf8Installed && !c.environment.empty()) {
      leftOut = true;
      continue;
    }
    ProcessOptions options;
    options.environment = c.environment;
    ProcessResult results[2];
    for (int i = 0; i < 2; ++i) {
      const std::string arch = architecture(i);
      std::string launcher = i == 1 ? crossStubPath() : launcherStubPath();
      if (!c.script.empty())
        launcher =
            packScript(c.script, {"--arch", arch, "--launch-script", temp_.file("launch.txt")});
      results[i] = runFor(arch, launcher, c.arguments, options);
    }
    EXPECT_EQ(results[0].out, c.out);
    EXPECT_EQ(results[0].status, c.status);
    EXPECT_EQ(results[1].out, results[0].out);
    EXPECT_EQ(results[1].status, results[0].status);
  }
  if (leftOut)
    GTEST_SKIP() << "the locale C.UTF-8 is not installed, so the UTF-8 title was not tried";
}

TEST_P(CrossLauncherTest, ExtractsThePayloadAndRunsItsInputFileAsTheNativeOneDoes) {
  writeFile(temp_.file("instructions.txt"), "INSTRUCTIONS:\n  INITIALIZE_UI\n  FOO\n/:\n");
  writeFile(temp_.file("java.jvm"), "DESC: Java\n");
  // Bytes above 0x7F and NULs, which a signed or unsigned char must not change.
  std::string archive = std::string("PK\0\3", 4);
  for (int i = 0; i < 70000; ++i)
    archive.push_back(static_cast<char>(i * 7));
  writeFile(temp_.file("app.jar"), archive);
  const std::vector<std::string> entries = {"--instructions", temp_.file("instructions.txt"),
                                            "--jvm",          temp_.file("java.jvm"),
                                            "--app-archive",  temp_.file("app.jar")};

  const std::string crossLauncher = packFor(cross_, "cross.bin", entries);
  EXPECT_EQ(readFile(crossLauncher).substr(0, 4096), readFile(crossStubPath()).substr(0, 4096));
  const ProcessResult listed =
      runProcess(std::string(QG_BIN_DIR) + "/qgpack", {"list", crossLauncher});
  EXPECT_EQ(listed.out.substr(listed.out.rfind("launcher type:")),
            "launcher type: 1\nintegrity record: present\nstub architecture: " + cross_ + "\n");

  std::map<std::string, std::string> extracted[2];
  for (int i = 0; i < 2; ++i) {
    const std::string arch = architecture(i);
    SCOPED_TRACE(arch);
    const std::string launcher = i == 0 ? packFor(arch, "native.bin", entries) : crossLauncher;
    const std::string out = temp_.file("out-" + arch);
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
  EXPECT_EQ(extracted[0]["input.tag"],
            "ACTION:  RUN_INSTRUCTIONS\nINSTRUCTIONS:  instructions.txt\nJVM:  java.jvm\n");
  EXPECT_EQ(extracted[0]["app.jar"], archive);
  EXPECT_EQ(extracted[1], extracted[0]);
}

// The digests that qgpack writes here are the ones the stub computes there, whatever its
// byte order: the stub finds the file intact, and names the same entry when one is damaged.
TEST_P(CrossLauncherTest, ChecksTheDigestsWrittenHereAsTheNativeOneDoes) {
  writeFile(temp_.file("instructions.txt"), "INSTRUCTIONS:\n  INITIALIZE_UI\n/:\n");
  std::string archive = "PK";
  for (int i = 0; i < 200000; ++i)
    archive.push_back(static_cast<char>(i * 31 + i / 253));
  writeFile(temp_.file("app.jar"), archive);
  const std::vector<std::string> entries = {"--instructions", temp_.file("instructions.txt"),
                                            "--app-archive", temp_.file("app.jar")};
  struct Case {
    const char *label;
    bool damage;
    int status;
  } cases[] = {{"intact", false, 0}, {"damaged", true, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ProcessResult results[2];
    for (int i = 0; i < 2; ++i) {
      const std::string arch = architecture(i);
      const std::string launcher = packFor(arch, arch + ".bin", entries);
      if (c.damage) {
        LauncherFile launcherFile;
        launcherFile.setLauncherPath(SString(launcher));
        launcherFile.readIndex(/*parseTagEntries=*/false);
        std::string bytes = readFile(launcher);
        bytes[launcherFile.getEntry(1)->getOffset() + 100000] ^= 1;
        writeFile(launcher, bytes);
      }
      results[i] = runFor(arch, launcher, {"-qg:check"});
    }
    EXPECT_EQ(results[0].status, c.status);
    EXPECT_NE(results[0].out, "");
    EXPECT_EQ(results[1].out, results[0].out);
    EXPECT_EQ(results[1].status, results[0].status);
  }
}

// What a wizard sees is the same on both: the argument vector, its working directory and
// JAVA_HOME, here for a launcher reached through a link to its directory, as an installed
// product often is; its exit status becomes the launcher's.
TEST_P(CrossLauncherTest, LaunchGivesTheFakeJavaTheNativeArgumentVector) {
  FakeJava java(temp_.file("jre"));
  java.setExitCode(3);
  writeFile(temp_.file("java.jvm"), "DESC: Java\nJVM_HOME: " + java.home() +
                                        "\nJVM_EXE: bin/java\nCLASSPATH: \"-cp \"\n"
                                        "CLASSPATH_SEPARATOR: :\nSYSTEM: -D\nSYSTEM_SEPARATOR: =\n"
                                        "MAXIMUM_HEAP_SIZE: -Xmx\n");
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
  fs::create_directory_symlink("media", temp_.file("product"));
  const std::vector<std::string> arguments = {"one", "two words", "caf\xc3\xa9",
                                              "it's \"$HOME\" `x`", "-console"};

  struct Seen {
    ProcessResult result;
    std::vector<std::string> arguments;
    std::string workingDirectory;
    std::string javaHome;
  } seen[2];
  for (int i = 0; i < 2; ++i) {
    const std::string arch = architecture(i);
    SCOPED_TRACE(arch);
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
  EXPECT_EQ(seen[0].arguments,
            (std::vector<std::string>{"-cp", temp_.path() + "/qgjXXXXXX/app.jar",
                                      "-Dqg.launcher.file=" + temp_.file("product/setup.bin"),
                                      "-Dqg.media.home=" + temp_.file("product"), "-Dtemp.dir=/tmp",
                                      "-Xmx256m", "run", "one", "two words", "caf\xc3\xa9",
                                      "it's \"$HOME\" `x`", "-console"}));
  EXPECT_EQ(seen[0].javaHome, java.home());
  EXPECT_EQ(seen[1].result.status, seen[0].result.status);
  EXPECT_EQ(seen[1].result.out, seen[0].result.out);
  EXPECT_EQ(seen[1].arguments, seen[0].arguments);
  EXPECT_EQ(seen[1].workingDirectory, seen[0].workingDirectory);
  EXPECT_EQ(seen[1].javaHome, seen[0].javaHome);
}

INSTANTIATE_TEST_SUITE_P(Stubs, CrossLauncherTest, testing::ValuesIn(kCrossStubs),
                         [](const testing::TestParamInfo<CrossStub> &param) {
                           return std::string(param.param.architecture);
                         });
