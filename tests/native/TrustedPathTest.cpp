// Tests of the trust rule: owners, write bits, sticky directories, links and private groups.
#include "native/launcher/linux/TrustedPath.h"
#include "native/launcher/linux/AccountFiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test starts from a fresh temporary jdk/bin/java tree with modes 0755, owned by the user who
// runs the tests.
class TrustedPathTest : public ::testing::Test {
protected:
  void SetUp() override {
    home_ = temp_.file("jdk");
    ASSERT_EQ(0, ::mkdir(home_.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((home_ + "/bin").c_str(), 0755));
    writeFile(java(), "");
    ::chmod(java().c_str(), 0755);
    // The temporary directory itself may lie anywhere: only what is below it is judged here.
    ::chmod(temp_.path().c_str(), 0755);
  }
  // Gives empty SStrings to setAccountFilesForTesting after every test, so account files chosen
  // through useAccounts in one test are not left in place for the next.
  void TearDown() override { setAccountFilesForTesting(SString(), SString()); }

  std::string java() const { return home_ + "/bin/java"; }

  // Makes the account files say that the effective user's group is or is not private.
  void useAccounts(const std::string &passwd, const std::string &group) {
    writeFile(temp_.file("passwd"), passwd);
    writeFile(temp_.file("group"), group);
    // The override takes paths, not contents, so both files are written first and then named
    // together in one call.
    setAccountFilesForTesting(SString(temp_.file("passwd")), SString(temp_.file("group")));
  }

  TempDir temp_;
  std::string home_;
};

TEST_F(TrustedPathTest, OwnersAndWriteBitsDecide) {
  // With the modes from SetUp and no account files chosen yet, the untouched tree passes.
  EXPECT_TRUE(isTrustedPath(SString(java())));
  // No account file makes the group private.
  useAccounts("", "");
  struct Case {
    const char *label;
    std::string path;
    mode_t mode;
    bool trusted;
    std::string reason;
  } cases[] = {
      {"program writable by others", java(), 0757, false, java() + " is writable by other users"},
      {"program writable by the group", java(), 0775, false,
       java() + " is writable by its group (gid " + std::to_string(::getegid()) +
           "), which is not its owner's private group"},
      {"directory writable by others", home_ + "/bin", 0777, false,
       home_ + "/bin is writable by other users"},
      {"directory writable by others with the sticky bit", home_ + "/bin", 01777, true, ""},
      {"directory writable by the group", home_, 0775, false,
       home_ + " is writable by its group (gid " + std::to_string(::getegid()) +
           "), which is not its owner's private group"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The mode is saved so it can be restored after the case. The cases share the same files, so a
    // mode left at 0757 would fail every later case for the wrong reason.
    struct stat before {};
    ::stat(c.path.c_str(), &before);
    ::chmod(c.path.c_str(), c.mode);
    SString reason;
    // Only java() is ever checked. Changes to home_ or home_/bin count because those directories
    // lie above it, and the reason names the path that failed.
    EXPECT_EQ(isTrustedPath(SString(java()), &reason), c.trusted);
    // The reason is fresh each round, so a trusted case must leave it empty.
    EXPECT_EQ(reason.str(), c.reason);
    ::chmod(c.path.c_str(), before.st_mode & 07777);
  }
}

TEST_F(TrustedPathTest, LinksMissingAndRelativePaths) {
  // A link counts as itself, and what it leads to must pass too.
  ::symlink(java().c_str(), (home_ + "/bin/link").c_str());
  // Both the link and its target java() lie in the trusted tree, so it passes.
  EXPECT_TRUE(isTrustedPath(SString(home_ + "/bin/link")));
  const std::string open = temp_.file("open");
  // Made world-writable without the sticky bit. mkdir's mode is reduced by the umask, hence the
  // chmod that follows.
  ASSERT_EQ(0, ::mkdir(open.c_str(), 0777));
  ::chmod(open.c_str(), 0777);
  writeFile(open + "/java", "");
  ::symlink((open + "/java").c_str(), (home_ + "/bin/elsewhere").c_str());
  SString reason;
  // The link itself sits in the trusted bin directory, yet the reason names the directory of its
  // target.
  EXPECT_FALSE(isTrustedPath(SString(home_ + "/bin/elsewhere"), &reason));
  EXPECT_EQ(reason.str(), open + " is writable by other users");
  EXPECT_FALSE(isTrustedPath(SString(home_ + "/bin/missing"), &reason));
  EXPECT_EQ(reason.str(), home_ + "/bin/missing does not exist");
  // A relative path is refused, and the reason quotes it as given.
  EXPECT_FALSE(isTrustedPath("bin/java", &reason));
  EXPECT_EQ(reason.str(), "bin/java is not an absolute path");
  // Changing a file's owner to another user needs root, so this case runs only as root.
  if (::geteuid() == 0) {
    ::chown(java().c_str(), 65534, 65534);
    EXPECT_FALSE(isTrustedPath(SString(java()), &reason));
    EXPECT_EQ(reason.str(), java() + " is owned by another user (uid 65534)");
  }
}

// On systems with umask 002 every user's files are group-writable, for a group that is the
// user's alone: that is the user's own writing.
TEST_F(TrustedPathTest, GroupWriteCountsAsTheOwnersWhereTheGroupIsPrivate) {
  // Both modes are 0775, so the result turns only on whether the account files make the effective
  // group private to the effective user.
  const std::string uid = std::to_string(::geteuid());
  const std::string gid = std::to_string(::getegid());
  ::chmod(java().c_str(), 0775);
  ::chmod(home_.c_str(), 0775);
  // Each passwd line holds name, password, uid, gid, comment, home and shell; each group line
  // holds name, password, gid and members. Only the first two cases pass. In those the group bears
  // the user's name, is the user's primary group, is no other account's primary group, shares its
  // number with no other group, and lists no one but the user.
  struct Case {
    const char *label;
    std::string passwd;
    std::string group;
    bool trusted;
  } cases[] = {
      {"private group", "me:x:" + uid + ":" + gid + "::/home/me:/bin/sh\n", "me:x:" + gid + ":\n",
       true},
      {"private group listing its owner", "me:x:" + uid + ":" + gid + "::/:/bin/sh\n",
       "me:x:" + gid + ":me\n", true},
      {"group named otherwise", "me:x:" + uid + ":" + gid + "::/:/bin/sh\n",
       "staff:x:" + gid + ":\n", false},
      {"group with another member", "me:x:" + uid + ":" + gid + "::/:/bin/sh\n",
       "me:x:" + gid + ":me,eve\n", false},
      {"another account's primary group",
       "me:x:" + uid + ":" + gid + "::/:/bin/sh\neve:x:4242:" + gid + "::/:/bin/sh\n",
       "me:x:" + gid + ":\n", false},
      {"its number shared by another group", "me:x:" + uid + ":" + gid + "::/:/bin/sh\n",
       "me:x:" + gid + ":\ndevs:x:" + gid + ":eve\n", false},
      {"no such account", "", "me:x:" + gid + ":\n", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The account files are chosen again for each case; TearDown clears the choice only once the
    // whole test ends.
    useAccounts(c.passwd, c.group);
    EXPECT_EQ(isTrustedPath(SString(java())), c.trusted);
  }
}

// isPrivateGroup is given the texts of the two files, not their paths, and the leading # line is
// part of that text.
TEST(PrivateGroupTest, ReadsTheAccountFilesAsWritten) {
  const char *passwd =
      "# comment\nroot:x:0:0:root:/root:/bin/sh\nann:x:1000:1000::/home/ann:/bin/sh\n"
      "bob:x:1001:100::/home/bob:/bin/sh\n";
  const char *group = "root:x:0:\nann:x:1000:\nusers:x:100:bob\n";
  // root and ann each have a group of their own name and number with no other members.
  EXPECT_TRUE(isPrivateGroup(0, 0, passwd, group));
  EXPECT_TRUE(isPrivateGroup(1000, 1000, passwd, group));
  // bob's primary group 100 is named users, not bob, and so is not private to him.
  EXPECT_FALSE(isPrivateGroup(1001, 100, passwd, group));
  // ann's uid together with gid 0 is refused, because group 0 is root's.
  EXPECT_FALSE(isPrivateGroup(1000, 0, passwd, group));
}

} // namespace
