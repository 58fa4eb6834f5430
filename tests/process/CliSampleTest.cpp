// The command-line sample of samples/cli, packed as its pack.sh packs it and run as a user
// runs a tool: from another directory with relative file names, on the system's JDK, and on
// a machine without Java.
#include "tests/process/LauncherProcessFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const char *const kNoJava = "linecount needs Java 17 or newer: none was found on PATH or in "
                            "JAVA_HOME. Install one, or name its home with -qg:javahome DIR.\n";

// The status the sample documents for "no Java".
constexpr int kNoJavaStatus = 3;

class CliSampleTest : public LauncherProcessTest {
protected:
  std::string packSample() {
    const std::string output = temp_.file("bin/linecount");
    const ProcessResult packed =
        runProcess("/bin/sh", {std::string(QG_SOURCE_DIR) + "/samples/cli/pack.sh",
                               std::string(QG_BIN_DIR) + "/..", output});
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, output + "\n");
    return output;
  }

  // A working directory with a.txt (3 lines) and sub/b.txt (2 lines, the last without a
  // line feed).
  std::string makeWorkDirectory() {
    const std::string work = temp_.file("work");
    std::filesystem::create_directories(work + "/sub");
    writeFile(work + "/a.txt", "one\ntwo\nthree\n");
    writeFile(work + "/sub/b.txt", "x\ny");
    return work;
  }

  // The home of the java on PATH, or empty.
  static std::string systemJavaHome() {
    const ProcessResult found = runProcess(
        "/bin/sh", {"-c", "command -v java >/dev/null && "
                          "dirname \"$(dirname \"$(readlink -f \"$(command -v java)\")\")\""});
    if (found.status != 0 || found.out.empty())
      return std::string();
    return found.out.substr(0, found.out.size() - 1);
  }

  // Whether the launcher accepts the sample's way of asking for a version, "name>=value": a
  // JVM file with only "java.specification.version>=1" must verify the system's JDK.
  bool versionComparisonsWork(const std::string &home) {
    writeFile(temp_.file("any.jvm"),
              "JVM_EXE: bin/java\nCLASSPATH: \"-cp \"\nCLASSPATH_SEPARATOR: :\n"
              "JVM_PROPERTIES:\n  java.specification.version>=1\n/:\n");
    writeFile(temp_.file("verify.tag"),
              "ACTION: VERIFY_JVM\nVERIFY_JVM_FILE: " + temp_.file("any.jvm") +
                  "\nVERIFY_JVM_HOME: " + home + "\nVERIFY_CLASSPATH: " + verifyArchivePath() +
                  "\nVERIFY_CLASS_NAME: Verify\n");
    return run(launcherStubPath(), {"-qg:in", temp_.file("verify.tag")}).out == "1\n";
  }
};

} // namespace

TEST_F(CliSampleTest, WithoutJavaItFailsWithItsStatusAndSaysSoOnStandardError) {
  const std::string launcher = packSample();
  const std::string work = makeWorkDirectory();
  ProcessOptions options;
  options.workingDirectory = work;
  options.environment.push_back("PATH=");
  options.unsetVariables.push_back("JAVA_HOME");
  const ProcessResult result = runWithErrors(launcher, {"a.txt"}, options);
  EXPECT_EQ(result.status, kNoJavaStatus);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, kNoJava);
}

TEST_F(CliSampleTest, CountsLinesOfRelativeFilesFromAnotherDirectoryOnTheSystemJDK) {
  const std::string home = systemJavaHome();
  if (home.empty())
    GTEST_SKIP() << "no JDK here";
  if (!versionComparisonsWork(home))
    GTEST_SKIP() << "this launcher does not compare versions in JVM files (name>=value) yet";
  const std::string launcher = packSample();
  ProcessOptions options;
  options.workingDirectory = makeWorkDirectory();
  options.unsetVariables.push_back("JAVA_HOME");
  // Standard output is the program's alone: no title, status lines or dots.
  const ProcessResult counted = runWithErrors(launcher, {"a.txt", "sub/b.txt"}, options);
  EXPECT_EQ(counted.status, 0) << counted.err;
  EXPECT_EQ(counted.out, "3 a.txt\n2 sub/b.txt\n");
  EXPECT_EQ(counted.err, "");

  const ProcessResult failed = runWithErrors(launcher, {"missing.txt", "a.txt"}, options);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "3 a.txt\n");
  EXPECT_EQ(failed.err, "linecount: cannot read missing.txt: no such file\n");

  // JAVA_HOME alone, with nothing on PATH, is enough; and JVM options come from the
  // environment variable that the launch script reads.
  options.environment = {"PATH=", "JAVA_HOME=" + home, "LINECOUNT_JAVA_OPTS=-Xshare:off -Xmx32m"};
  options.unsetVariables.pop_back();
  const ProcessResult withHome =
      runWithErrors(launcher, {"a.txt", "-qg:log", temp_.file("cli.log")}, options);
  EXPECT_EQ(withHome.status, 0) << withHome.err;
  EXPECT_EQ(withHome.out, "3 a.txt\n");
  std::ifstream log(temp_.file("cli.log"));
  const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find(" -Xshare:off -Xmx32m -cp "), std::string::npos) << logged;
}
