// The launcher as a JVM locator, called as the README shows and with RESULT_FORMAT: json.
#include "tests/process/LauncherProcessFixture.h"
#include "tests/support/FakeJava.h"

#include <filesystem>
#include <regex>

namespace {

// Adds nothing to LauncherProcessTest; each test runs the launcher as a child process and keeps
// its files under temp_.
class LocatorTest : public LauncherProcessTest {};

} // namespace

// The README's example, word for word, in a directory that looks like a built checkout.
TEST_F(LocatorTest, TheReadmeExampleWorksOnTheBareStub) {
  // The pipeline's status is grep's, which is zero only if java reports a specification version
  // from 17 to 99; 1.8 or 11 match neither alternative.
  const ProcessResult version =
      runProcess("/bin/sh", {"-c", "java -XshowSettings:properties -version 2>&1 | "
                                   "grep -E 'java.specification.version = (1[7-9]|[2-9][0-9])'"});
  if (version.status != 0)
    GTEST_SKIP() << "the example needs Java 17 or newer on PATH";
  const std::string checkout = temp_.file("checkout");
  std::filesystem::create_directories(checkout);
  // Through these two links, the tag file's relative paths build/share/Verify.jar and
  // samples/hello/java.jvm reach the build tree and the source samples.
  std::filesystem::create_directory_symlink(std::string(QG_BIN_DIR) + "/..", checkout + "/build");
  std::filesystem::create_directory_symlink(std::string(QG_SOURCE_DIR) + "/samples",
                                            checkout + "/samples");
  writeFile(checkout + "/search.tag", "ACTION: SEARCH\n"
                                      "VERIFY_CLASSPATH: build/share/Verify.jar\n"
                                      "VERIFY_CLASS_NAME: Verify\n"
                                      "JVM:\n"
                                      "  samples/hello/java.jvm\n"
                                      "/:\n");
  ProcessOptions options;
  options.workingDirectory = checkout;
  const ProcessResult result = run("build/bin/qglaunch", {"-qg:in", "search.tag"}, options);
  EXPECT_EQ(result.status, 0);
  // The lines format prints a count, then a Java home path, then a JVM file path made of qgj and
  // six word characters directly under temp_.
  EXPECT_TRUE(
      std::regex_match(result.out, std::regex("1\n/[^\n]+\n" + temp_.path() + "/qgj\\w{6}\n")))
      << result.out;
}

TEST_F(LocatorTest, JsonResultsAreOneObjectPerJVMWithItsProperties) {
  // A home whose name is not UTF-8.
  FakeJava java(temp_.file("jdk\xFF"));
  java.setProperty("qg.fake.version", "17");
  writeFakeJVMFile(temp_.file("fake.jvm"), "17");
  const std::string keys = "ACTION: SEARCH\nVERIFY_CLASSPATH: " + verifyArchivePath() +
                           "\nVERIFY_CLASS_NAME: Verify\nJVM:\n  " + temp_.file("fake.jvm") +
                           "\n/:\n";
  writeFile(temp_.file("found.tag"), keys + "RESULT_FORMAT: json\n");
  const ProcessResult found =
      run(launcherStubPath(), {"-qg:javahome", java.home(), "-qg:in", temp_.file("found.tag")});
  EXPECT_EQ(found.status, 0);
  EXPECT_TRUE(std::regex_match(
      found.out, std::regex("\\{\"home\":\"" + temp_.path() + "/jdk\\\\udcff\",\"jvm_file\":\"" +
                            temp_.path() +
                            "/qgj\\w{6}\",\"properties\":\\{\"qg.fake.version\":\"17\"\\}\\}\n")))
      << found.out;

  // Nothing found: no line at all. "lines" is the default written out.
  EXPECT_EQ(run(launcherStubPath(), {"-qg:in", temp_.file("found.tag")}).out, "");
  // Without -qg:javahome no home matches, yet lines still prints the count 0 where json above
  // printed nothing.
  writeFile(temp_.file("lines.tag"), keys + "RESULT_FORMAT: lines\n");
  EXPECT_EQ(run(launcherStubPath(), {"-qg:in", temp_.file("lines.tag")}).out, "0\n");
}

TEST_F(LocatorTest, AnUnknownResultFormatIsAnError) {
  writeFile(temp_.file("bad.tag"), "ACTION: SEARCH\nRESULT_FORMAT: JSON\n");
  const ProcessResult result = run(launcherStubPath(), {"-qg:in", temp_.file("bad.tag")});
  // Format names are case sensitive: JSON is refused with status 255, and the message appears
  // three times on standard output.
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "Invalid result format in input file: JSON\n"
                        "Could not load the input file.Invalid result format in input file: JSON\n"
                        "Invalid result format in input file: JSON\n");
}
