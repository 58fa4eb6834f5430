// The launcher on a shared machine: what another local account plants next to it is neither
// run nor read, the user's own files (group-writable under umask 002) still are, and nothing
// the caller names can stall a run.
#include "tests/process/LauncherProcessFixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The two accounts of the multi-user cases: the user, whose umask is 002 and whose group is
// private, and another local account that plants files where it can write.
constexpr const char *kUser = "qgtrustuser";
constexpr const char *kIntruder = "qgtrustother";

struct Account {
  uid_t uid = 0;
  gid_t gid = 0;
};

// Makes the account once; test processes that run at the same time (ctest -j) take turns.
bool ensureAccount(const char *name, Account &account) {
  const int lock = ::open("/tmp/qgtrust-accounts.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
    return false;
  if (!::getpwnam(name)) {
    const std::string command =
        std::string("useradd -M -U -s /bin/sh ") + name + " >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
  }
  ::close(lock);
  const passwd *entry = ::getpwnam(name);
  if (!entry)
    return false;
  account = {entry->pw_uid, entry->pw_gid};
  return true;
}

void own(const std::string &path, const Account &account, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), account.uid, account.gid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A JVM of version 17 to the verification; when launched, it writes its arguments to
// launched.txt beside its home, or touches the marker when it is the intruder's.
std::string fakeJavaScript(const std::string &launchedFile) {
  return "#!/bin/sh\nfor a in \"$@\"; do [ \"$a\" = Verify ] && { echo 1739021872; echo 17; "
         "exit 0; }; done\nprintf '%s\\n' \"$@\" > '" +
         launchedFile + "'\n";
}

class TrustBoundariesTest : public LauncherProcessTest {
protected:
  void SetUp() override { ::chmod(temp_.path().c_str(), 0755); }

  // Skips the test unless it can make and become the two accounts.
  bool accountsReady() {
    if (::geteuid() != 0)
      return false;
    if (!std::filesystem::exists("/usr/sbin/useradd") ||
        !std::filesystem::exists("/usr/bin/setpriv"))
      return false;
    return ensureAccount(kUser, user_) && ensureAccount(kIntruder, intruder_);
  }

  // A directory made as owner would make it with umask 002.
  std::string userDirectory(const std::string &path, const Account &owner, mode_t mode = 0775) {
    std::filesystem::create_directories(path);
    own(path, owner, mode);
    return path;
  }
  void userFile(const std::string &path, const std::string &content, const Account &owner,
                mode_t mode = 0664) {
    writeFile(path, content);
    own(path, owner, mode);
  }
  // A JVM home with its bin/java, all of it the owner's.
  void plantJava(const std::string &home, const std::string &launchedFile, const Account &owner,
                 mode_t mode) {
    userDirectory(home, owner, mode);
    userDirectory(home + "/bin", owner, mode);
    userFile(home + "/bin/java", fakeJavaScript(launchedFile), owner, mode);
  }

  // The product: FIND_JVM, then the launch of what it found, with the side files and a named
  // archive in the command; its JVM file has the hints given.
  std::string packProduct(const std::string &hints = "PATH_HINT: jre\n") {
    writeFile(temp_.file("launch.txt"),
              "DESC: Product\nCOMMAND: exec \"@JVM_HOME@/bin/java\" %RUNTIME_JAVAARGS%() "
              "%RUNTIME_SYSTEMPROP%() %CP%() %APPLICATION_ARCHIVE%(\"app.jar\") main\n");
    writeFakeJVMFile(temp_.file("fake.jvm"), "17", hints);
    const std::string launcher =
        packScript("  FIND_JVM 0 1\n  JMP0 @N1@ NONE\n  LAUNCH @S2@ 0\n  :NONE\n",
                   {"--launch-script", temp_.file("launch.txt"), "--verify-archive",
                    verifyArchivePath(), "--jvm", temp_.file("fake.jvm")});
    ::chmod(launcher.c_str(), 0755);
    return launcher;
  }

  // A folder that everybody may write (sticky, like /tmp), holding the user's launcher of
  // product as setup.bin.
  std::string sharedFolderWithLauncher(const std::string &product) {
    const std::string shared = temp_.file("shared");
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    userFile(shared + "/setup.bin", readFile(product), user_, 0775);
    return shared;
  }

  // Runs program as the account, with umask 002, in directory.
  ProcessResult runAs(const Account &account, const std::string &directory,
                      const std::string &program, const std::vector<std::string> &arguments,
                      ProcessOptions options = {}) {
    std::vector<std::string> command = {"--reuid=" + std::to_string(account.uid),
                                        "--regid=" + std::to_string(account.gid),
                                        "--clear-groups",
                                        "/bin/sh",
                                        "-c",
                                        "umask 002 && cd \"$0\" && exec \"$@\"",
                                        directory,
                                        program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    options.unsetVariables.insert(options.unsetVariables.end(),
                                  {"LANG", "LC_ALL", "LC_CTYPE", "JAVA_HOME"});
    return runProcess("/usr/bin/setpriv", command, options);
  }

  Account user_;
  Account intruder_;
};

} // namespace

// A download folder that everybody may write (sticky, like /tmp): the intruder's jre, side
// files and archive next to the user's launcher are refused; in the user's own directory,
// group-writable under umask 002, the same files are the user's and are used.
TEST_F(TrustBoundariesTest, WhatAnotherUserPlantsNextToTheLauncherIsNeitherRunNorRead) {
  if (!accountsReady())
    GTEST_SKIP() << "needs root, useradd and setpriv to run as two real accounts";
  const std::string product = packProduct();
  const std::string marker = temp_.file("shared/intruder-ran");
  struct Case {
    const char *label;
    std::string directory;
    bool shared;
  } cases[] = {
      {"shared folder", temp_.file("shared"), true},
      {"the user's own directory", temp_.file("home"), false},
  };
  std::filesystem::create_directories(temp_.file("shared"));
  ::chmod(temp_.file("shared").c_str(), 01777);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const Account &planter = c.shared ? intruder_ : user_;
    if (!c.shared)
      userDirectory(c.directory, user_);
    const std::string launcher = c.directory + "/setup.bin";
    userFile(launcher, readFile(product), user_, 0775);
    const std::string launched = c.shared ? marker : c.directory + "/launched.txt";
    plantJava(c.directory + "/jre", launched, planter, 0775);
    // The user's own .ja is raw Java arguments, read by the shell; the intruder's would run a
    // command as the user.
    userFile(c.directory + "/setup.ja", c.shared ? "-Dja=1;touch " + marker + "-ja;#" : "-Dja=1",
             planter);
    userFile(c.directory + "/setup.sp", "sp=1", planter);
    userFile(c.directory + "/setup.cp", "side.jar", planter);
    userFile(c.directory + "/app.jar", "PK", planter);
    const std::string tmp =
        userDirectory(temp_.file(std::string("tmp-") + (c.shared ? "s" : "h")), user_, 0700);
    const std::string log = tmp + "/run.log";
    ProcessOptions options;
    options.environment = {"TMPDIR=" + tmp};
    const ProcessResult result = runAs(user_, c.directory, launcher, {"-qg:log", log}, options);
    EXPECT_EQ(result.status, 0) << result.out;
    const std::string logText = readFile(log);
    if (c.shared) {
      EXPECT_FALSE(std::filesystem::exists(marker));
      EXPECT_FALSE(std::filesystem::exists(marker + "-ja"));
      EXPECT_NE(logText.find("WARNING: Skipping JVM candidate not owned by a trusted user: " +
                             c.directory + "/jre/bin/java\n"),
                std::string::npos)
          << logText;
      EXPECT_NE(logText.find("  " + c.directory +
                             "/jre (path hint jre), for Fake Java 17: not "
                             "owned by a trusted user: " +
                             c.directory + "/jre/bin/java is owned by another user (uid " +
                             std::to_string(intruder_.uid) + ")"),
                std::string::npos)
          << logText;
      continue;
    }
    // The user's own jre runs, with the user's side files and archive.
    const std::string arguments = readFile(launched);
    EXPECT_NE(arguments.find("-Dja=1\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("-Dsp=1\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("side.jar"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("/app.jar\nmain\n"), std::string::npos) << arguments;
    EXPECT_EQ(logText.find("WARNING"), std::string::npos) << logText;
  }
}

// What is not there yet when it is checked could be put in place before it is used: a java
// or an archive that is a link of the intruder's leading nowhere (yet) is refused as the
// intruder's, and neither started nor copied.
TEST_F(TrustBoundariesTest, LinksOfAnotherUserThatLeadNowhereYetAreRefused) {
  if (!accountsReady())
    GTEST_SKIP() << "needs root, useradd and setpriv to run as two real accounts";
  const std::string shared = sharedFolderWithLauncher(packProduct());
  const std::string launcher = shared + "/setup.bin";
  userDirectory(shared + "/jre", intruder_);
  userDirectory(shared + "/jre/bin", intruder_);
  const std::string java = shared + "/jre/bin/java";
  const std::string archive = shared + "/app.jar";
  for (const std::string &link : {java, archive}) {
    ASSERT_EQ(::symlink(temp_.file("not-yet").c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), intruder_.uid, intruder_.gid), 0);
  }
  // The user's own JVM, found on PATH after the hint, launches the product.
  const std::string home = userDirectory(temp_.file("home"), user_);
  plantJava(home + "/jdk", home + "/launched.txt", user_, 0775);
  const std::string tmp = userDirectory(temp_.file("tmp"), user_, 0700);
  ProcessOptions options;
  options.environment = {"TMPDIR=" + tmp, "PATH=" + home + "/jdk/bin:/usr/bin:/bin"};
  runAs(user_, shared, launcher, {"-qg:log", tmp + "/run.log"}, options);
  EXPECT_EQ(readFile(home + "/launched.txt"), "main\n");
  const std::string log = readFile(tmp + "/run.log");
  EXPECT_NE(log.find("WARNING: Skipping JVM candidate not owned by a trusted user: " + java + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("WARNING: Skipping application archive not owned by a trusted user: " +
                     archive + " (" + archive + " is owned by another user"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Verifying JVM at " + shared), std::string::npos) << log;
}

// A log named in a shared directory such as /tmp may be a file the intruder made there, to
// read it, or the intruder's link to one of the user's own files: the user is told, and not a
// line goes there.
TEST_F(TrustBoundariesTest, ALogFileOrLinkOfAnotherUserTakesNoLines) {
  if (!accountsReady())
    GTEST_SKIP() << "needs root, useradd and setpriv to run as two real accounts";
  const std::string shared = temp_.file("shared");
  std::filesystem::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  const std::string home = userDirectory(temp_.file("home"), user_);
  const std::string launcher = home + "/setup.bin";
  userFile(launcher, readFile(packProduct()), user_, 0775);
  const std::string profile = home + "/.profile";
  userFile(profile, "# the user's\n", user_);
  userFile(shared + "/theirs.log", "", intruder_, 0666);
  ASSERT_EQ(::symlink(profile.c_str(), (shared + "/link.log").c_str()), 0);
  ASSERT_EQ(::lchown((shared + "/link.log").c_str(), intruder_.uid, intruder_.gid), 0);
  for (const std::string &log : {shared + "/theirs.log", shared + "/link.log"}) {
    SCOPED_TRACE(log);
    const ProcessResult result =
        runAs(user_, home, launcher, {"-qg:log", log, "-qg:javahome", home + "/none"});
    EXPECT_NE(
        result.out.find("Cannot write the log to " + log + ": it is owned by another user.\n"),
        std::string::npos)
        << result.out;
    EXPECT_EQ(readFile(shared + "/theirs.log"), "");
    EXPECT_EQ(readFile(profile), "# the user's\n");
  }
}

// Temporary names below a directory that another user may write could be swapped between
// their creation and their use (the verification archive, an installer, the saved JVM file):
// such a temporary directory is refused before anything is written into it.
TEST_F(TrustBoundariesTest, TemporaryDirectoriesOthersCanWriteAreRefused) {
  if (!accountsReady())
    GTEST_SKIP() << "needs root, useradd and setpriv to run as two real accounts";
  const std::string home = userDirectory(temp_.file("home"), user_);
  const std::string launcher = home + "/setup.bin";
  userFile(launcher, readFile(packProduct()), user_, 0775);
  plantJava(home + "/jdk", home + "/launched.txt", user_, 0775);
  const std::string theirs = userDirectory(temp_.file("theirs"), intruder_, 0777);
  const std::string open = userDirectory(temp_.file("open"), user_, 0777);
  const std::string sticky = userDirectory(temp_.file("sticky"), user_, 01777);
  struct Case {
    std::string tmpdir;
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {theirs,
       {},
       "Cannot use " + theirs + " as the temporary directory: " + theirs +
           " is owned by another user (uid " + std::to_string(intruder_.uid) + ").\n"},
      {"",
       {"-qg:tempdir", open},
       "Cannot use " + open + " as the temporary directory: " + open +
           " is writable by other users.\n"},
      {sticky, {}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.out);
    ProcessOptions options;
    if (c.tmpdir.empty())
      options.unsetVariables = {"TMPDIR"};
    else
      options.environment = {"TMPDIR=" + c.tmpdir};
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-qg:javahome", home + "/jdk"});
    const ProcessResult result = runAs(user_, home, launcher, arguments, options);
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
    EXPECT_EQ(result.status, c.out.empty() ? 0 : 255);
    EXPECT_EQ(std::filesystem::exists(home + "/launched.txt"), c.out.empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(theirs));
  EXPECT_TRUE(std::filesystem::is_empty(open));
}

// A "~/" hint is taken below the user's home, which the user may have opened to others: what
// another user put there is not run, whether a pattern or a plain path named it.
TEST_F(TrustBoundariesTest, HomeHintsInAHomeOthersMayWriteRunNothingOfTheirs) {
  if (!accountsReady())
    GTEST_SKIP() << "needs root, useradd and setpriv to run as two real accounts";
  const std::string home = userDirectory(temp_.file("home"), user_, 0777);
  const std::string launcher = home + "/setup.bin";
  userFile(launcher, readFile(packProduct("PATH_HINT:\n  ~/.jdks/*\n  ~/jdk\n/:\n")), user_, 0775);
  const std::string tmp = userDirectory(temp_.file("tmp"), user_, 0700);
  const std::string marker = tmp + "/intruder-ran";
  userDirectory(home + "/.jdks", intruder_);
  plantJava(home + "/.jdks/17", marker, intruder_, 0775);
  plantJava(home + "/jdk", marker, intruder_, 0775);
  ProcessOptions options;
  options.environment = {"TMPDIR=" + tmp, "HOME=" + home, "PATH=/usr/bin:/bin"};
  runAs(user_, home, launcher, {"-qg:log", tmp + "/run.log"}, options);
  EXPECT_FALSE(std::filesystem::exists(marker));
  const std::string log = readFile(tmp + "/run.log");
  EXPECT_NE(log.find("WARNING: Skipping JVM candidate not owned by a trusted user: " + home +
                     "/jdk/bin/java\n"),
            std::string::npos)
      << log;
}

// A pattern may match another user's link to a JVM the user trusts, in a directory others
// may write: what runs, at the verification and at the launch, is the home the link led to
// when it was checked, never the link, which its owner could turn elsewhere in between.
TEST_F(TrustBoundariesTest, APatternRunsTheHomeItCheckedNotTheLinkItMatched) {
  if (!accountsReady())
    GTEST_SKIP() << "needs root, useradd and setpriv to run as two real accounts";
  const std::string jdks = userDirectory(temp_.file("jdks"), user_, 01777);
  const std::string home = userDirectory(temp_.file("home"), user_);
  const std::string launcher = home + "/setup.bin";
  userFile(launcher, readFile(packProduct("PATH_HINT: " + jdks + "/*\n")), user_, 0775);
  plantJava(home + "/jdk", home + "/launched.txt", user_, 0775);
  const std::string link = jdks + "/17";
  ASSERT_EQ(::symlink((home + "/jdk").c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), intruder_.uid, intruder_.gid), 0);
  const std::string tmp = userDirectory(temp_.file("tmp"), user_, 0700);
  ProcessOptions options;
  options.environment = {"TMPDIR=" + tmp, "PATH=/usr/bin:/bin"};
  const ProcessResult result = runAs(user_, home, launcher, {"-qg:log", tmp + "/run.log"}, options);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(readFile(home + "/launched.txt"), "main\n");
  const std::string log = readFile(tmp + "/run.log");
  EXPECT_EQ(log.find("\"" + link + "/bin/java\""), std::string::npos) << log;
  EXPECT_NE(log.find("Executing launch script command: exec \"" + home + "/jdk/bin/java\""),
            std::string::npos)
      << log;
}

// Side files and the named archive another user owns are ignored, each with a warning, even
// when the launcher finds its JVM elsewhere.
TEST_F(TrustBoundariesTest, SideFilesAndArchivesOfAnotherUserAreIgnored) {
  if (!accountsReady())
    GTEST_SKIP() << "needs root, useradd and setpriv to run as two real accounts";
  const std::string shared = sharedFolderWithLauncher(packProduct());
  const std::string launcher = shared + "/setup.bin";
  const std::string marker = shared + "/intruder-ran";
  userFile(shared + "/setup.ja", "-Dja=1;touch " + marker + ";#", intruder_);
  userFile(shared + "/setup.cp", "planted.jar", intruder_);
  userFile(shared + "/app.jar", "PK", intruder_);
  const std::string home = userDirectory(temp_.file("home"), user_);
  plantJava(home + "/jdk", home + "/launched.txt", user_, 0775);
  const std::string tmp = userDirectory(temp_.file("tmp"), user_, 0700);
  ProcessOptions options;
  options.environment = {"TMPDIR=" + tmp};
  const ProcessResult result = runAs(
      user_, home, launcher, {"-qg:log", tmp + "/run.log", "-qg:javahome", home + "/jdk"}, options);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(readFile(home + "/launched.txt"), "main\n");
  const std::string log = readFile(tmp + "/run.log");
  for (const char *name : {"setup.ja", "setup.cp"})
    EXPECT_NE(log.find(std::string("WARNING: Ignoring side file not owned by a trusted user: ") +
                       shared + "/" + name + " (" + shared + "/" + name +
                       " is owned by another user (uid " + std::to_string(intruder_.uid) + "))"),
              std::string::npos)
        << log;
  EXPECT_NE(log.find("WARNING: Skipping application archive not owned by a trusted user: " +
                     shared + "/app.jar ("),
            std::string::npos)
      << log;
}

// A typed INSTALL_JVM destination that another user owns or everybody may write is refused on
// the console; nothing is extracted or run there.
TEST_F(TrustBoundariesTest, InstallDestinationsOthersControlAreRefused) {
  if (!accountsReady())
    GTEST_SKIP() << "needs root, useradd and setpriv to run as two real accounts";
  writeFile(temp_.file("installer.sh"), "#!/bin/sh\nprintf 'JVM_EXE: bin/java\\n' > jvm\n");
  writeFile(temp_.file("launch.txt"), "DESC: Product\nCOMMAND: true\n");
  const std::string product =
      packScript("  INSTALL_JVM 2\n", {"--launch-script", temp_.file("launch.txt"),
                                       "--jvm-installer", temp_.file("installer.sh")});
  const std::string home = userDirectory(temp_.file("home"), user_);
  const std::string launcher = home + "/setup.bin";
  userFile(launcher, readFile(product), user_, 0775);
  const std::string shared = temp_.file("shared");
  std::filesystem::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  const std::string theirs = userDirectory(shared + "/theirs", intruder_, 0777);
  struct Case {
    std::string typed;
    std::string reason;
  } cases[] = {
      {theirs, theirs + " is owned by another user (uid " + std::to_string(intruder_.uid) + ")"},
      {theirs + "/new/jvm",
       theirs + " is owned by another user (uid " + std::to_string(intruder_.uid) + ")"},
      {shared + "/new", shared + " is writable by other users"},
  };
  const std::string tmp = userDirectory(temp_.file("tmp"), user_, 0700);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    ProcessOptions options;
    options.environment = {"TMPDIR=" + tmp};
    options.input = c.typed + "\n";
    const ProcessResult result = runAs(user_, home, launcher, {}, options);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("Cannot install the JVM into " + c.typed + ": " + c.reason + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(std::filesystem::is_empty(theirs));
    EXPECT_FALSE(std::filesystem::exists(shared + "/new"));
  }
  // The user's own new directory is made and the JVM installed there.
  ProcessOptions options;
  options.environment = {"TMPDIR=" + tmp};
  options.input = home + "/jvms/17\n";
  const ProcessResult result = runAs(user_, home, launcher, {}, options);
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(std::filesystem::exists(home + "/jvms/17/jvm")) << result.out;
  EXPECT_FALSE(std::filesystem::exists(home + "/jvms/17/installer.sh"));
}

// Files the caller names cannot stall the run: a FIFO without a writer reads as empty, a
// device or a directory is refused with its kind, and a signal ends a wait for a silent
// writer with 128 + N.
TEST_F(TrustBoundariesTest, NamedFilesCannotStallTheRun) {
  ASSERT_EQ(::mkfifo(temp_.file("fifo").c_str(), 0600), 0);
  std::filesystem::create_directories(temp_.file("dir"));
  writeFile(temp_.file("dir-instructions.tag"),
            "ACTION: RUN_INSTRUCTIONS\nINSTRUCTIONS: " + temp_.file("dir") + "\n");
  writeFile(temp_.file("zero-jvm.tag"), "ACTION: SEARCH\nJVM: /dev/zero\n");
  const auto thrice = [](const std::string &text, const std::string &) {
    return text + "\nCould not load the input file." + text + "\n" + text + "\n";
  };
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      // The input file's own prefix comes first; the text is then printed once more alone
      // (and a role's failure once before that).
      {{"-qg:in", temp_.file("fifo")}, thrice("Invalid action in input file: ", "")},
      {{"-qg:in", "/dev/zero"},
       "Could not load the input file.Cannot read /dev/zero: it is a device.\nCannot read "
       "/dev/zero: it is a device.\n"},
      {{"-qg:in", temp_.file("dir-instructions.tag")},
       thrice("Error loading instructions file.Cannot read " + temp_.file("dir") +
                  ": it is a directory.",
              "")},
      {{"-qg:in", temp_.file("zero-jvm.tag")},
       thrice("Error loading JVM file.Cannot read /dev/zero: it is a device.", "")},
      {{"-qg:log", temp_.file("dir"), "-qg:version"},
       "Cannot write the log to " + temp_.file("dir") + ": it is a directory.\n2.51\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    const ProcessResult result = run(launcherStubPath(), c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.arguments[0] == "-qg:log" ? 0 : 255);
  }

  // A writer that says nothing keeps the launcher waiting; a signal ends it at once.
  const int writer = ::open(temp_.file("fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    RunningProcess running = startProcess(launcherStubPath(), {"-qg:in", temp_.file("fifo")});
    ::usleep(200000);
    running.signal(signalNumber);
    EXPECT_EQ(running.wait().status, 128 + signalNumber);
  }
  ::close(writer);
}

// Temporary paths are absolute before anything uses them, and a temporary directory whose path
// a tag file cannot carry is refused at the start.
TEST_F(TrustBoundariesTest, TemporaryRootsAreAbsoluteAndWritable) {
  const std::string launcher = packScript("  // nothing\n");
  std::filesystem::create_directories(temp_.file("work/rel"));
  std::filesystem::create_directories(temp_.file("line\nfeed"));
  struct Case {
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    std::string out;
    int status;
  } cases[] = {
      {{"TMPDIR=" + temp_.file("line\nfeed")},
       {},
       "Cannot use " + temp_.path() +
           "/line\\x0Afeed as the temporary directory: its path "
           "holds a line feed or a carriage return.\n",
       255},
      {{},
       {"-qg:tempdir", "a\rb"},
       "Cannot use a\\x0Db as the temporary directory: its path "
       "holds a line feed or a carriage return.\n",
       255},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.out);
    ProcessOptions options;
    options.environment = c.environment;
    const ProcessResult result = run(launcher, c.arguments, options);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.status, c.status);
  }

  // A relative root means the current directory at the start, also for the verification,
  // which runs in the launcher's directory: a JVM that cannot find the class fails.
  const std::string home = temp_.file("jdk");
  std::filesystem::create_directories(home + "/bin");
  writeFile(
      home + "/bin/java",
      "#!/bin/sh\n[ \"$1\" = -cp ] && [ ! -f \"$2\" ] && exit 1\nfor a in \"$@\"; do [ \"$a\" = "
      "Verify ] && { echo 1739021872; echo 17; exit 0; }; done\necho launched >> " +
          temp_.file("launched.txt") + "\n");
  ::chmod((home + "/bin/java").c_str(), 0755);
  writeFile(temp_.file("launch.txt"),
            "DESC: Product\nCOMMAND: exec \"@JVM_HOME@/bin/java\" main\n");
  writeFakeJVMFile(temp_.file("fake.jvm"), "17", "PATH_HINT: " + home + "\n");
  const std::string product =
      packScript("  FIND_JVM 0 1\n  JMP0 @N1@ NONE\n  LAUNCH @S2@ 0\n  :NONE\n",
                 {"--launch-script", temp_.file("launch.txt"), "--verify-archive",
                  verifyArchivePath(), "--jvm", temp_.file("fake.jvm")});
  for (const bool option : {false, true}) {
    SCOPED_TRACE(option ? "-qg:tempdir" : "TMPDIR");
    ProcessOptions options;
    options.workingDirectory = temp_.file("work");
    // Names go to TMPDIR when it is a directory, else below the root.
    options.environment = {option ? "TMPDIR=" + temp_.file("none") : "TMPDIR=rel"};
    const ProcessResult result =
        run(product,
            option ? std::vector<std::string>{"-qg:tempdir", "rel"} : std::vector<std::string>{},
            options);
    EXPECT_EQ(result.status, 0) << result.out;
  }
  EXPECT_EQ(readFile(temp_.file("launched.txt")), "launched\nlaunched\n");
}
