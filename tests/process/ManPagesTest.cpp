// The man pages name the options that the programs' own help texts name.
#include "tests/support/RunProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {
// The options matched by pattern in text.
std::set<std::string> optionsIn(const std::string &text, const std::string &pattern) {
  std::set<std::string> options;
  const std::regex option(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert(it->str(1));
  return options;
}

// The text of a man page, with roff's escaped hyphens as plain ones.
std::string manPage(const std::string &name) {
  const std::string roff = readFile(std::string(QG_SOURCE_DIR) + "/docs/man/" + name);
  return std::regex_replace(roff, std::regex(R"(\\-)"), "-");
}
} // namespace

TEST(ManPages, QgpackPageNamesTheOptionsOfItsHelp) {
  const ProcessResult help = runProcess(std::string(QG_BIN_DIR) + "/qgpack", {"--help"});
  ASSERT_EQ(help.status, 0);
  const std::string pattern = R"((?:^|[^\w-])(--[a-z][a-z-]*))";
  const std::set<std::string> options = optionsIn(help.out, pattern);
  EXPECT_GT(options.size(), 10u);
  EXPECT_EQ(optionsIn(manPage("qgpack.1"), pattern), options);
}

TEST(ManPages, QglaunchPageNamesTheOptionsOfItsHelp) {
  const ProcessResult help = runProcess(std::string(QG_BIN_DIR) + "/qglaunch", {"-qg:help"});
  const std::string pattern = R"((?:^|[^\w-])(-(?:qg:[a-z]+|cp:[ap]|console|silent))\b)";
  const std::set<std::string> options = optionsIn(help.out, pattern);
  if (help.status != 0 || options.empty())
    GTEST_SKIP() << "this launcher has no -qg:help";
  // The page may say more: -qg:orig, which a launcher passes to the second one it starts.
  const std::set<std::string> documented = optionsIn(manPage("qglaunch.1"), pattern);
  for (const std::string &option : options)
    EXPECT_TRUE(documented.count(option)) << option << " is missing in qglaunch.1";
}
