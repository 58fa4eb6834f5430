// How the built launcher finds the Javas of a machine, with fake JVMs that record each
// start: version comparisons, pattern hints and their order, release files that spare a
// start, one start per java and run, and the homes that PATH entries and their links give.
#include "tests/process/LauncherProcessFixture.h"
#include "tests/support/FakeJava.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class JVMDiscoveryTest : public LauncherProcessTest {
protected:
  // A fake JVM at home that reports the Java specification version and, when given, writes a
  // release file with JAVA_VERSION.
  std::unique_ptr<FakeJava> fakeJava(const std::string &home, const std::string &specification,
                                     const std::string &releaseVersion = "") {
    auto java = std::make_unique<FakeJava>(home);
    java->setProperty("java.specification.version", specification);
    if (!releaseVersion.empty())
      writeFile(home + "/release", "IMPLEMENTOR=\"Test\"\nJAVA_VERSION=\"" + releaseVersion +
                                       "\"\nOS_ARCH=\"x86_64\"\n");
    return java;
  }

  // A JVM file with the given JVM_PROPERTIES entries and further lines.
  std::string jvmFile(const std::string &name, const std::vector<std::string> &properties,
                      const std::string &more) {
    std::string text =
        "DESC: " + name + "\nJVM_EXE: bin/java\nCLASSPATH: \"-cp \"\nJVM_PROPERTIES:\n";
    for (const std::string &property : properties)
      text += "  " + property + "\n";
    writeFile(temp_.file(name + ".jvm"), text + "/:\n" + more);
    return temp_.file(name + ".jvm");
  }

  // The SEARCH action over the JVM files, logged to search.log; its output.
  std::string search(const std::vector<std::string> &jvmFiles, ProcessOptions options = {}) {
    std::string text = "ACTION: " + action_ + "\nLOGFILE: " + temp_.file("search.log") + "\nJVM:\n";
    for (const std::string &file : jvmFiles)
      text += "  " + file + "\n";
    text += "/:\nVERIFY_CLASSPATH: \"\"\"" + verifyArchivePath() +
            "\"\"\"\nVERIFY_CLASS_NAME: Verify\n";
    writeFile(temp_.file("input.tag"), text);
    std::filesystem::remove(temp_.file("search.log"));
    // Nothing of the machine's own Javas takes part.
    options.environment.push_back("PATH=" + (path_.empty() ? "" : path_ + ":") + toolsPath());
    if (std::none_of(options.environment.begin(), options.environment.end(),
                     [](const std::string &e) { return e.rfind("JAVA_HOME=", 0) == 0; }))
      options.unsetVariables.push_back("JAVA_HOME");
    return run(launcherStubPath(), {"-qg:silent", "-qg:in", temp_.file("input.tag")}, options).out;
  }
  std::string logText() const { return readFile(temp_.file("search.log")); }
  // The first line of the SEARCH output after "1": the home found.
  static std::string foundHome(const std::string &out) {
    if (out.rfind("1\n", 0) != 0)
      return "";
    return out.substr(2, out.find('\n', 2) - 2);
  }

  // A PATH without the machine's own java: the tools the fake JVMs use, linked.
  std::string toolsPath() {
    const std::string tools = temp_.file("tools");
    if (!fs::exists(tools)) {
      fs::create_directories(tools);
      for (const char *tool : {"env", "awk", "cat", "sleep"})
        for (const char *directory : {"/usr/bin/", "/bin/"})
          if (fs::exists(std::string(directory) + tool) && !fs::exists(tools + "/" + tool))
            fs::create_symlink(std::string(directory) + tool, tools + "/" + tool);
    }
    return tools;
  }

  std::string action_ = "SEARCH";
  // Entries in front of the tools.
  std::string path_;
};

} // namespace

TEST_F(JVMDiscoveryTest, VersionComparisonsDecideWhichJVMsPass) {
  struct Case {
    std::vector<std::string> properties;
    std::string reported;
    bool passes;
  };
  const Case cases[] = {
      {{"java.specification.version>=17"}, "26", true},
      {{"java.specification.version>=17"}, "17", true},
      {{"java.specification.version>=17"}, "11", false},
      {{"java.specification.version>=17"}, "1.8", false},
      {{"java.specification.version >= 17", "java.specification.version<22"}, "21", true},
      {{"java.specification.version>=17", "java.specification.version<22"}, "22", false},
      {{"java.specification.version>17.0.9"}, "17.0.10", true},
      {{"java.specification.version<=17.1"}, "17.1.1", false},
      {{"java.specification.version>=17"}, "null", false},
      {{"java.specification.version>=17"}, "21-ea", true},
      {{"java.specification.version>=21"}, "21-ea", false},
      // A comparison with a value that is no version is skipped, with a warning.
      {{"java.specification.version>=abc", "java.specification.version=11"}, "11", true},
      // Exact and prefix entries keep their meaning.
      {{"java.specification.version=17"}, "17.0", false},
      {{"java.specification.version=17..."}, "17.0", true},
  };
  int index = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.properties.front() + " with " + c.reported);
    const auto java = fakeJava(temp_.file("jdk" + std::to_string(index++)), c.reported);
    ProcessOptions options;
    options.environment.push_back("JAVA_HOME=" + java->home());
    const std::string out =
        search({jvmFile("Java", c.properties, "PLATFORM_HINT: JAVA_HOME\n")}, options);
    EXPECT_EQ(out.rfind(c.passes ? "1\n" : "0\n", 0), 0u) << out;
    if (c.properties.front().find("abc") != std::string::npos) {
      EXPECT_NE(logText().find("WARNING: Invalid JVM_PROPERTIES setting "
                               "(java.specification.version>=abc) in JVM File "),
                std::string::npos)
          << logText();
    }
    // The class is asked for the bare name only.
    const std::vector<std::string> arguments = java->arguments();
    ASSERT_GE(arguments.size(), 4u);
    EXPECT_EQ(arguments[3], "java.specification.version");
  }
}

TEST_F(JVMDiscoveryTest, APatternTriesNewestFirstAndSparesWhatItsReleaseFileRulesOut) {
  const std::string jvm = temp_.file("jvm");
  const auto jdk21 = fakeJava(jvm + "/jdk-21", "21", "21.0.1");
  const auto jdk17 = fakeJava(jvm + "/jdk-17", "17", "17.0.2");
  const auto jdk11 = fakeJava(jvm + "/jdk-11", "11", "11.0.22");
  // The release file is a hint, not a verdict: this one says 25 but the JVM reports 16.
  const auto liar = fakeJava(jvm + "/liar", "16", "25");
  const auto jdk9 = fakeJava(jvm + "/jdk-9", "9");
  const auto jdk26 = fakeJava(jvm + "/jdk-26", "26");
  const auto hidden = fakeJava(jvm + "/.hidden", "30", "30");
  fs::create_directory_symlink("jdk-21", jvm + "/latest");
  // Anyone may write here: never read, never run.
  const auto planted = fakeJava(jvm + "/planted", "99", "99");
  ::chmod(planted->home().c_str(), 0777);
  // No JVM passes the second entry, so every candidate is tried, in order.
  const std::string file =
      jvmFile("Java", {"java.specification.version>=17", "qg.fake.never=1"},
              "PATH_HINT:\n  " + temp_.file("none") + "/*\n  " + jvm + "/*\n/:\n");
  EXPECT_EQ(search({file}), "0\n");
  const std::string log = logText();
  std::vector<std::string> order;
  for (std::size_t at = log.find("Verifying JVM at "); at != std::string::npos;
       at = log.find("Verifying JVM at ", at + 1))
    if (log.compare(at + 17, jvm.size(), jvm) == 0)
      order.push_back(log.substr(at + 17, log.find('\n', at) - at - 17));
  EXPECT_EQ(order,
            (std::vector<std::string>{liar->executable(), jdk21->executable(), jdk17->executable(),
                                      jdk26->executable(), jdk9->executable()}))
      << log;
  EXPECT_EQ(jdk21->runs(), 1) << "latest is jdk-21 under another name";
  EXPECT_EQ(liar->runs(), 1);
  EXPECT_EQ(jdk11->runs(), 0);
  EXPECT_EQ(hidden->runs(), 0);
  EXPECT_EQ(planted->runs(), 0);
  EXPECT_NE(log.find("Path hint " + temp_.file("none") + "/* matched no directory\n"),
            std::string::npos);
  EXPECT_NE(log.find("Not starting the JVM at " + jdk11->home() +
                     ": its release file names JAVA_VERSION 11.0.22, which cannot answer "
                     "java.specification.version>=17\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  " + jdk11->home() + " (path hint " + jvm +
                     "/*), for Java: its release file names JAVA_VERSION 11.0.22, which "
                     "cannot answer java.specification.version>=17\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("WARNING: Skipping JVM candidate not owned by a trusted user: " +
                     planted->home() + "\n"),
            std::string::npos);

  // When the newest passes, it is the one start of the search.
  const std::string accepting = jvmFile("Java 17 or newer", {"java.specification.version>=17"},
                                        "PATH_HINT: " + jvm + "/jdk*\n");
  for (FakeJava *java : {jdk21.get(), jdk17.get(), jdk26.get(), jdk9.get()})
    java->clearRecord();
  EXPECT_EQ(foundHome(search({accepting})), jdk21->home());
  EXPECT_EQ(jdk21->runs() + jdk17->runs() + jdk26->runs() + jdk9->runs(), 1);
}

TEST_F(JVMDiscoveryTest, HintsBeginningWithTildeStartAtTheUsersHome) {
  const auto java = fakeJava(temp_.file("home/.jdks/corretto-17.0.9"), "17");
  const std::string file = jvmFile("Java", {"java.specification.version>=17"},
                                   "PATH_HINT:\n  ~/.sdkman/candidates/java/*\n  ~/.jdks/*\n/:\n");
  ProcessOptions options;
  options.environment.push_back("HOME=" + temp_.file("home"));
  const std::string out = search({file}, options);
  EXPECT_EQ(foundHome(out), java->home()) << out;
  const std::string log = logText();
  EXPECT_NE(log.find("Path hint ~/.jdks/* stands for " + temp_.file("home") + "/.jdks/*\n"),
            std::string::npos)
      << log;
  // Not carried on the media: the saved JVM file says so.
  const std::string saved = out.substr(out.find('\n', 2) + 1, out.size() - out.find('\n', 2) - 2);
  EXPECT_NE(readFile(saved).find("JVM_TEMP:  0\n"), std::string::npos) << readFile(saved);

  // Without a pattern, "~/" names one directory of the home.
  const auto plain = fakeJava(temp_.file("home/java/current"), "21");
  const std::string named =
      jvmFile("Named", {"java.specification.version>=17"}, "PATH_HINT: ~/java/current\n");
  EXPECT_EQ(foundHome(search({named}, options)), plain->home());
  EXPECT_NE(logText().find("Checking path hint " + plain->home() + "\n"), std::string::npos);
}

TEST_F(JVMDiscoveryTest, EachJavaStartsOncePerRun) {
  // The old sample: four exact JVM files, each with JAVA_HOME and PATH; only Java 17 is
  // reachable, as JAVA_HOME and through a link on PATH.
  const auto java = fakeJava(temp_.file("jdk-17"), "17");
  fs::create_directories(temp_.file("bin"));
  fs::create_symlink(java->executable(), temp_.file("bin/java"));
  path_ = temp_.file("bin");
  std::vector<std::string> files;
  for (const char *version : {"25", "21", "17", "11"})
    files.push_back(jvmFile(std::string("Java ") + version,
                            {std::string("java.specification.version=") + version},
                            "PLATFORM_HINT: JAVA_HOME\n"));
  ProcessOptions options;
  options.environment.push_back("JAVA_HOME=" + java->home());
  EXPECT_EQ(foundHome(search(files, options)), java->home());
  EXPECT_EQ(java->runs(), 1);
  const std::string log = logText();
  std::size_t remembered = 0;
  for (std::size_t at = log.find("answer is used again"); at != std::string::npos;
       at = log.find("answer is used again", at + 1))
    ++remembered;
  // 25 by JAVA_HOME and PATH, 21 likewise, 17 by JAVA_HOME: the first asked, four remembered.
  EXPECT_EQ(remembered, 4u) << log;
}

TEST_F(JVMDiscoveryTest, APathLinkGivesTheHomeAtItsEnd) {
  // /usr/bin/java -> /etc/alternatives/java -> the JDK's bin/java.
  const auto java = fakeJava(temp_.file("lib/jvm/java-17"), "17");
  fs::create_directories(temp_.file("alternatives"));
  fs::create_directories(temp_.file("usr/bin"));
  fs::create_symlink(java->executable(), temp_.file("alternatives/java"));
  fs::create_symlink(temp_.file("alternatives/java"), temp_.file("usr/bin/java"));
  path_ = temp_.file("usr/bin");
  const std::string file = jvmFile("Java", {"java.specification.version>=17"}, "");
  EXPECT_EQ(foundHome(search({file})), java->home());
  EXPECT_EQ(java->environment("JAVA_HOME"), java->home());
  EXPECT_NE(logText().find("Checking JVM at " + java->home() +
                           " which was resolved from the platform JVM path " +
                           temp_.file("usr/bin") + " through its links\n"),
            std::string::npos)
      << logText();

  // A link whose target does not end in bin/java leaves the home the entry gives.
  fs::create_directories(temp_.file("tools"));
  fs::copy_file(java->executable(), temp_.file("tools/run-java"));
  fs::create_directories(temp_.file("odd/bin"));
  fs::create_symlink(temp_.file("tools/run-java"), temp_.file("odd/bin/java"));
  path_ = temp_.file("odd/bin");
  EXPECT_EQ(foundHome(search({file})), temp_.file("odd") + "/");
}

TEST_F(JVMDiscoveryTest, OnlyWholeDirectoriesAreCutFromPathEntries) {
  // An sbin entry is no bin directory: its candidate is the entry itself.
  const auto java = fakeJava(temp_.file("sbin"), "17");
  path_ = temp_.file("sbin");
  const std::string file = jvmFile("Java", {"java.specification.version>=17"}, "");
  EXPECT_EQ(foundHome(search({file})), temp_.file("sbin") + "/");
  EXPECT_EQ(logText().find("Checking JVM at " + temp_.path() + "/s "), std::string::npos);
}
